// The Windows tests' entry point. Started with --hand-over, the program plays a second start
// of the host: it hands the rest of its arguments to the running copy and ends (0 when taken).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/windows/single_instance.h"
#include "platform/windows/windows_text.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--hand-over") {
    tawindo::platform::windows::HandOver hand_over;
    for (int i = 2; i < argc; ++i) hand_over.arguments.emplace_back(argv[i]);
    wchar_t directory[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, directory);
    tawindo::platform::windows::narrow(directory, hand_over.working_directory);
    const bool taken = tawindo::platform::windows::SingleInstance::hand_over(
        L"com.tawindo.desktop.test", hand_over);
    return taken ? 0 : 3;
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
