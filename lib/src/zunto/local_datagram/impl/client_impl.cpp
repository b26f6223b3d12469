/*
 * Runs the client side of a local datagram connection on the impl's io_context. async_connect
 * posts the work; connect then makes a close-on-exec socket, optionally binds it to a file path,
 * and connects it asynchronously to the server path. On success it restarts two optional timers:
 * one sends heartbeats to the server, and the other probes the client's own socket file with a
 * throwaway client_impl. It then reports connected and starts the actors. A failure at any step is
 * reported through connect_failed on the dispatcher.
 */
#include "zunto/local_datagram/impl/client_impl.hpp"

#include <asio/error.hpp>
#include <asio/post.hpp>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace zunto::local_datagram::impl {

namespace {

// The probe is released as soon as its connect resolves, so a small buffer is enough.
constexpr std::size_t client_socket_checker_buffer_size = 32;

// Encodes the deadline in milliseconds as four little-endian bytes, or 0 when there is none; for
// example, 1500 ms (0x5DC) gives DC 05 00 00. Only the low 32 bits of the count are kept.
std::vector<std::uint8_t> heartbeat_payload(std::optional<std::chrono::milliseconds> deadline) {
  const auto value = static_cast<std::uint32_t>(deadline ? deadline->count() : 0);
  return {
      static_cast<std::uint8_t>(value & 0xff),
      static_cast<std::uint8_t>((value >> 8) & 0xff),
      static_cast<std::uint8_t>((value >> 16) & 0xff),
      static_cast<std::uint8_t>((value >> 24) & 0xff),
  };
}

} // namespace

client_impl::client_impl(std::weak_ptr<dispatcher::dispatcher> weak_dispatcher,
                         std::shared_ptr<send_entry_queue> send_entries)
    : base_impl(std::move(weak_dispatcher), mode::client, std::move(send_entries)),
      server_check_timer_(*this),
      client_socket_check_timer_(*this),
      client_socket_checker_send_entries_(std::make_shared<base_impl::send_entry_queue>()) {}

// The probe, whose handlers capture this, is released only after the base has been terminated.
client_impl::~client_impl() {
  terminate_base_impl();
  client_socket_checker_ = nullptr;
}

void client_impl::async_connect(const std::filesystem::path& server_socket_file_path,
                                const std::optional<std::filesystem::path>& client_socket_file_path,
                                std::size_t buffer_size, std::optional<std::chrono::milliseconds> server_check_interval,
                                std::optional<std::chrono::milliseconds> next_heartbeat_deadline,
                                std::optional<std::chrono::milliseconds> client_socket_check_interval) {
  // The arguments are captured by value, so the caller's paths may go away before the posted job
  // runs.
  asio::post(io_context_, [=, this] {
    connect(server_socket_file_path, client_socket_file_path, buffer_size, server_check_interval,
            next_heartbeat_deadline, client_socket_check_interval);
  });
}

void client_impl::connect(const std::filesystem::path& server_socket_file_path,
                          const std::optional<std::filesystem::path>& client_socket_file_path, std::size_t buffer_size,
                          std::optional<std::chrono::milliseconds> server_check_interval,
                          std::optional<std::chrono::milliseconds> next_heartbeat_deadline,
                          std::optional<std::chrono::milliseconds> client_socket_check_interval) {
  // While a socket exists, whether connected or still connecting, a new attempt does nothing; the
  // old socket has to be closed first.
  if (socket_) {
    return;
  }
  socket_ = std::make_unique<asio::local::datagram_protocol::socket>(io_context_);
  connected_ = false;

  std::error_code error;
  if (client_socket_file_path) {
    // A file left at the bind path would make bind fail with the address in use, so it is removed
    // first.
    std::filesystem::remove(*client_socket_file_path, error);
  }

  // Opened close-on-exec from the start: asio's own open is not, and a program the process starts
  // meanwhile would hold the socket.
  if (const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0); fd < 0) {
    error.assign(errno, asio::error::get_system_category());
  } else {
    // After a failed assign the socket does not own fd, so it is closed here rather than leaked.
    socket_->assign(asio::local::datagram_protocol(), fd, error);
    if (error) {
      ::close(fd);
    }
  }
  if (error) {
    enqueue_connect_failed(error);
    return;
  }
  set_socket_options(buffer_size);

  if (client_socket_file_path) {
    const auto client_endpoint = make_endpoint(client_socket_file_path->string(), error);
    if (client_endpoint) {
      socket_->bind(*client_endpoint, error);
    }
    if (error) {
      enqueue_connect_failed(error);
      return;
    }
    bound_path_ = *client_socket_file_path;
  }

  const auto server_endpoint = make_endpoint(server_socket_file_path.string(), error);
  if (!server_endpoint) {
    enqueue_connect_failed(error);
    return;
  }

  const auto generation = socket_generation_;
  // A completion whose captured generation no longer matches, or that finds no socket, is ignored:
  // the socket it was started for is no longer current.
  socket_->async_connect(*server_endpoint, [=, this](const std::error_code& connect_error) {
    if (generation != socket_generation_ || !socket_) {
      return;
    }
    if (connect_error) {
      enqueue_connect_failed(connect_error);
      return;
    }
    connected_ = true;

    // Each timer is stopped before it is started again, so a second successful connect does not
    // leave the previous connection's timer running beside the new one.
    server_check_timer_.stop();
    if (server_check_interval) {
      server_check_timer_.start(
          [this, next_heartbeat_deadline] {
            // The tick only posts the check, so the heartbeat is built and queued in the
            // io_context's handlers like the rest of the socket's work.
            asio::post(io_context_, [this, next_heartbeat_deadline] { check_server(next_heartbeat_deadline); });
          },
          *server_check_interval);
    }
    client_socket_check_timer_.stop();
    // The socket file is probed only when this client bound to one and a check interval is set.
    if (client_socket_file_path && client_socket_check_interval) {
      client_socket_check_timer_.start(
          [this, path = *client_socket_file_path] {
            asio::post(io_context_, [this, path] { check_client_socket(path); });
          },
          *client_socket_check_interval);
    }

    enqueue_to_dispatcher([this] { connected(); }, dispatcher::time_point(1));
    start_actors();
  });
}

void client_impl::enqueue_connect_failed(const std::error_code& error) {
  enqueue_to_dispatcher([this, error] { connect_failed(error); }, dispatcher::time_point(1));
}

void client_impl::check_server(std::optional<std::chrono::milliseconds> next_heartbeat_deadline) {
  // Once the socket is no longer usable the heartbeat timer stops itself; only a later successful
  // connect starts it again.
  if (!socket_ready()) {
    server_check_timer_.stop();
    return;
  }
  // Heartbeats join the same send queue as user data, typed as heartbeat and with no processed
  // callback.
  async_send(std::make_shared<send_entry>(send_entry::type::heartbeat, heartbeat_payload(next_heartbeat_deadline),
                                          nullptr, nullptr));
}

void client_impl::check_client_socket(const std::filesystem::path& client_socket_file_path) {
  if (!socket_ready()) {
    client_socket_check_timer_.stop();
    client_socket_checker_ = nullptr;
    return;
  }
  // At most one probe runs at a time; ticks that come while one is pending do nothing.
  if (client_socket_checker_) {
    return;
  }

  // The probe shares this object's dispatcher but has its own send queue, so its traffic never
  // enters the client's queue.
  client_socket_checker_ = std::make_unique<client_impl>(weak_dispatcher_, client_socket_checker_send_entries_);
  const client_impl* checker = client_socket_checker_.get();
  client_socket_checker_->connected.connect(
      [this, checker] { asio::post(io_context_, [this, checker] { release_client_socket_checker(checker); }); });
  client_socket_checker_->connect_failed.connect([this, checker](const std::error_code& error) {
    // A datagram socket that is connected refuses to be the peer of another one (EPERM): the file
    // still leads to a live socket, which is ours.
    if (error == asio::error::no_permission) {
      asio::post(io_context_, [this, checker] { release_client_socket_checker(checker); });
      return;
    }
    // Any other failure, such as no file at the path, closes this client.
    async_close();
  });
  client_socket_checker_->async_connect(client_socket_file_path, std::nullopt, client_socket_checker_buffer_size,
                                        std::nullopt, std::nullopt, std::nullopt);
}

// Only the probe that asked is released; a newer one, made after a stop and a later tick, keeps
// running.
void client_impl::release_client_socket_checker(const client_impl* checker) {
  if (client_socket_checker_.get() == checker) {
    client_socket_checker_ = nullptr;
  }
}

} // namespace zunto::local_datagram::impl
