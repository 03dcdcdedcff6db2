/*
 * Checks the desktop launcher entry built for an executable and the quoting of its path in the
 * Exec line. desktop_entry must start with the group header, list the link scheme as a handled
 * MIME type and pass the link through %u. exec_argument wraps the path in double quotes and
 * applies two layers of escaping, as the worked paths show.
 */
#include "startup/desktop_entry.h"

#include <gtest/gtest.h>

namespace tawindo::startup {
namespace {

TEST(DesktopEntry, HandlesTheLinkSchemeWithTheExecutable) {
  const std::string entry = desktop_entry("/opt/tawindo/tawindo-desktop");
  EXPECT_TRUE(entry.starts_with("[Desktop Entry]\n"));
  EXPECT_NE(entry.find("\nExec=\"/opt/tawindo/tawindo-desktop\" %u\n"), std::string::npos);
  EXPECT_NE(entry.find("\nMimeType=x-scheme-handler/tawindo;\n"), std::string::npos);
  EXPECT_NE(entry.find("\nName=Tawindo\n"), std::string::npos);
  EXPECT_NE(entry.find("\nIcon=com.tawindo.desktop\n"), std::string::npos);
}

TEST(DesktopEntry, EscapesAnExecutablePathSoTheLauncherGetsItBack) {
  EXPECT_EQ(exec_argument("/home/a b/tawindo"), "\"/home/a b/tawindo\"");
  // " ` $ \ take a backslash (quoting), and every backslash is then doubled (string value).
  EXPECT_EQ(exec_argument("/x\"y"), "\"/x\\\\\"y\"");
  EXPECT_EQ(exec_argument("/x$HOME`id`"), "\"/x\\\\$HOME\\\\`id\\\\`\"");
  EXPECT_EQ(exec_argument("/x\\y"), "\"/x\\\\\\\\y\"");
  // A literal percent sign is doubled, since a single one would be read as a field code such as
  // %u.
  EXPECT_EQ(exec_argument("/100%/t"), "\"/100%%/t\"");
}

}  // namespace
}  // namespace tawindo::startup
