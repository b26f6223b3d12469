/*
 * Checks two helpers for desktop entries: desktopEntryKeys, which parses entry text into the keys
 * of its [Desktop Entry] group, and desktopEntryExec, which turns a program path into an Exec
 * value. The key cases run as a table, and each expected map is compared whole, with std::nullopt
 * wherever a key of the group repeats. Each Exec case checks the exact string first. It then
 * writes the value into a minimal entry in a temporary folder, and the fixture's validator must
 * report no errors for that entry.
 */
#include "platform/DesktopEntry.hpp"

#include "support/app/platform/desktop_file_validator.hpp"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Launchers differ on which of a key's values counts, first or last: an entry that gives a key twice says
// nothing certain, whichever value would be read.
TEST(DesktopEntryKeys, a_key_given_twice_in_the_entry_s_group_leaves_no_value_to_trust) {
  using Keys = QHash<QString, QString>;
  // An empty map means the group is absent. std::nullopt is expected whenever a key appears twice,
  // even with an equal value or when split across two groups of that name.
  const struct {
    const char* name;
    QByteArray text;
    std::optional<Keys> keys;
  } cases[] = {
      {"plain", "[Desktop Entry]\nType=Application\nExec=a\n", Keys{{"Type", "Application"}, {"Exec", "a"}}},
      {"spaces around the sign", "[Desktop Entry]\n Exec = a b \n", Keys{{"Exec", "a b"}}},
      {"comments, blank lines and lines without a key", "# c\n[Desktop Entry]\n\n# Exec=x\n=v\nnoise\nExec=a\n",
       Keys{{"Exec", "a"}}},
      {"no such group", "[Other]\nExec=a\n", Keys{}},
      {"other groups and translations are other keys",
       "[Desktop Entry]\nName=a\nName[de]=b\n[Desktop Action x]\nName=c\n", Keys{{"Name", "a"}, {"Name[de]", "b"}}},
      {"a key twice", "[Desktop Entry]\nHidden=false\nHidden=true\n", std::nullopt},
      {"the same value twice", "[Desktop Entry]\nExec=a\nExec=a\n", std::nullopt},
      {"twice, once spaced", "[Desktop Entry]\nHidden=true\nHidden = false\n", std::nullopt},
      {"twice across two groups of that name", "[Desktop Entry]\nExec=a\n[X]\n[Desktop Entry]\nExec=b\n", std::nullopt},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    // The whole optional is compared, so an extra key, a missing key or a value that kept its
    // surrounding spaces fails the case.
    EXPECT_EQ(grellan::desktopEntryKeys(entry.text), entry.keys);
  }
}

using DesktopEntryTest = grellan_test::DesktopFileValidatorFixture;

TEST_F(DesktopEntryTest, exec_values_quote_any_path_into_a_valid_entry) {
  // The expected values are raw literals, and every backslash the Exec quoting needs appears
  // doubled in them, as the entry format's value escaping requires.
  const struct {
    QString program;
    QString exec;
  } cases[] = {
      {"/usr/bin/grellan", R"("/usr/bin/grellan")"},
      {"/opt/my apps/grellan", R"("/opt/my apps/grellan")"},
      {R"(/tmp/"q"/`b`/$HOME/grellan)", R"("/tmp/\\"q\\"/\\`b\\`/\\$HOME/grellan")"},
      {R"(/tmp/back\slash/grellan)", R"("/tmp/back\\\\slash/grellan")"},
      // A launcher looks for the program before it expands "%%": the shell it finds starts it.
      {"/tmp/100%/%f/grellan", R"(/bin/sh -c "exec \\"\\$0\\"" "/tmp/100%%/%%f/grellan")"},
      {"/tmp/a=b %\"$`\\\n/grellan", R"(/bin/sh -c "exec \\"\\$0\\"" "/tmp/a=b %%\\"\\$\\`\\\\\n/grellan")"},
      // A line break must not start a line of its own, such as Hidden=true.
      {"/tmp/a\nHidden=true\r\t/grellan", R"("/tmp/a\nHidden=true\r\t/grellan")"},
      {"/tmp/grüße/grellan", R"("/tmp/grüße/grellan")"},
  };
  // One folder serves all cases and is removed with its contents when the test ends.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.program.toStdString());
    EXPECT_EQ(grellan::desktopEntryExec(entry.program), entry.exec);

    // The same file is truncated and rewritten for each case, so the validator only ever sees the
    // current case's entry.
    QFile file(folder.filePath("grellan.desktop"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Desktop Entry]\nType=Application\nName=grellan\nExec=" +
               grellan::desktopEntryExec(entry.program).toUtf8() + "\n");
    file.close();
    // An empty string from validationErrors is the pass, and any text it returns is printed as the
    // failure.
    EXPECT_EQ(grellan_test::validationErrors(file.fileName()), "");
  }
}

} // namespace
