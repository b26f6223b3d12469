// asio's compiled part, built once here (ASIO_SEPARATE_COMPILATION), with its error categories in
// holders that are never destroyed: the library's threads compare and describe asio's error codes
// for as long as the process lives, also while its exit destroys function-local statics.

// clang-format off
// A standard header first, as in every other file that includes asio: asio takes parts of its
// configuration (whether aligned_alloc is there) from the standard library's, and its allocations
// and releases must agree across files.
#include <cstdlib>

// Everything but the two files that define the categories...
#define ASIO_IMPL_ERROR_IPP
#define ASIO_IMPL_ERROR_CODE_IPP
#include <asio/impl/src.hpp>
#undef ASIO_IMPL_ERROR_IPP
#undef ASIO_IMPL_ERROR_CODE_IPP

// ...which come next, with their accessors renamed, so that the ones below take their place.
#define system_category asio_system_category
#define get_netdb_category asio_netdb_category
#define get_addrinfo_category asio_addrinfo_category
#define get_misc_category asio_misc_category
#include <asio/impl/error_code.ipp>
#include <asio/impl/error.ipp>
#undef system_category
#undef get_netdb_category
#undef get_addrinfo_category
#undef get_misc_category
// clang-format on

namespace asio {

const error_category& system_category() {
  static const auto* const category = new detail::asio_system_category();
  return *category;
}

namespace error {

const asio::error_category& get_netdb_category() {
  static const auto* const category = new detail::netdb_category();
  return *category;
}

const asio::error_category& get_addrinfo_category() {
  static const auto* const category = new detail::addrinfo_category();
  return *category;
}

const asio::error_category& get_misc_category() {
  static const auto* const category = new detail::misc_category();
  return *category;
}

} // namespace error

} // namespace asio
