// The Windows back ends against the real system interfaces (run under wine here).
#include <gtest/gtest.h>
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
// clang-format on

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "commands/print_tcp.h"
#include "commands/printers.h"
#include "commands/save_file.h"
#include "platform/windows/single_instance.h"
#include "platform/windows/spooler_printing_system.h"
#include "platform/windows/windows_files.h"
#include "platform/windows/windows_registration.h"
#include "platform/windows/windows_text.h"
#include "platform/windows/winsock_network.h"

namespace tawindo::platform::windows {
namespace {

using commands::Bytes;

// "ESC @", text, a cut: the bytes must arrive exactly, NUL and high bytes included.
const Bytes kReceipt = {0x1B, 0x40, 'T',  'a',  'w',  'i',  'n',
                        'd',  'o',  0x00, 0xFF, 0x1D, 0x56, 0x00};
// The same receipt as kReceipt in the text form print_tcp takes; the first test expects it to
// arrive as exactly those 14 bytes.
const std::string kReceiptBase64 = "G0BUYXdpbmRvAP8dVgA=";

// A listening Winsock socket on 127.0.0.1 with a port of the system's choosing.
class Listener {
 public:
  // Binding to port zero lets the system pick a free loopback port, and getsockname reads the
  // chosen one back for port(); the backlog of 4 is more than the single connection each test
  // accepts.
  Listener() : socket_(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(socket_, 4), 0);
    int length = sizeof address;
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~Listener() { close(); }
  // The handle is reset to INVALID_SOCKET, so the destructor does nothing after an explicit close,
  // and a socket is never closed twice.
  void close() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
    socket_ = INVALID_SOCKET;
  }
  int port() const { return port_; }

  // Accepts one connection on its own thread and collects bytes until the peer ends the stream
  // (recv returns 0) or fails. The lambda copies the socket handle rather than capturing this, so
  // it never touches the Listener object. If accept fails, the future yields empty bytes.
  std::future<Bytes> receive_one() {
    return std::async(std::launch::async, [socket = socket_] {
      Bytes received;
      const SOCKET peer = ::accept(socket, nullptr, nullptr);
      if (peer == INVALID_SOCKET) return received;
      char buffer[4096];
      for (int n; (n = ::recv(peer, buffer, sizeof buffer, 0)) > 0;) {
        received.insert(received.end(), buffer, buffer + n);
      }
      closesocket(peer);
      return received;
    });
  }

 private:
  SOCKET socket_;
  int port_ = 0;
};

class WinsockPrinting : public testing::Test {
 protected:
  WinsockNetwork network_;  // starts Winsock for the listener too
};

TEST_F(WinsockPrinting, SendsTheExactBytesAndEmptyData) {
  // The loop runs twice, once with the receipt and once with an empty string, which must still
  // connect and deliver zero bytes; the spaces around the address must not stop the connection.
  for (const auto& [data, expected] :
       {std::pair{kReceiptBase64, kReceipt}, std::pair{std::string(), Bytes{}}}) {
    Listener listener;
    auto received = listener.receive_one();
    const auto answer = commands::print_tcp({" 127.0.0.1 ", listener.port(), data}, network_);
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(answer.value(), true);
    // get() blocks until the receiver sees the stream end, so this also shows that print_tcp
    // closed its connection after sending.
    EXPECT_EQ(received.get(), expected);
  }
}

TEST_F(WinsockPrinting, ARefusedPortAnswersWithWinsocksCode) {
  Listener listener;
  // The port comes from a real listener that is then closed, so nothing listens there and the
  // connect is refused.
  const int port = listener.port();
  listener.close();
  const auto answer = commands::print_tcp({"127.0.0.1", port, kReceiptBase64}, network_);
  ASSERT_FALSE(answer.ok());
  const std::string prefix =
      "could not reach the printer at 127.0.0.1:" + std::to_string(port) + " — ";
  EXPECT_TRUE(answer.error().starts_with(prefix)) << answer.error();
  EXPECT_TRUE(answer.error().ends_with(" (os error 10061)")) << answer.error();  // WSAECONNREFUSED
}

TEST_F(WinsockPrinting, PortZeroFailsInTheConnectStepAndAnUnknownNameInTheLookUp) {
  // Port 0 is not rejected up front: the request reaches the connect step and fails there, and the
  // empty payload plays no part.
  const auto zero = commands::print_tcp({"127.0.0.1", 0, ""}, network_);
  ASSERT_FALSE(zero.ok());
  EXPECT_TRUE(zero.error().starts_with("could not reach the printer at 127.0.0.1:0 — "))
      << zero.error();

  // The .invalid top-level domain is reserved and never resolves, so the lookup step fails; only
  // the closing parenthesis is checked, because the code inside it comes from the resolver.
  const auto unknown = commands::print_tcp({"printer.invalid", 9100, ""}, network_);
  ASSERT_FALSE(unknown.ok());
  EXPECT_TRUE(unknown.error().starts_with("could not look up printer.invalid: "))
      << unknown.error();
  EXPECT_TRUE(unknown.error().ends_with(")")) << unknown.error();
}

TEST(Spooler, AnUnknownPrinterIsTheSpoolersRefusalAndTheListNeverFails) {
  SpoolerPrintingSystem spooler;
  // The printer name is trimmed before it reaches the spooler, as the quoted name in the error
  // shows.
  const auto answer = commands::print_raw({" No Such Printer ", kReceiptBase64}, spooler);
  ASSERT_FALSE(answer.ok());
  // ERROR_INVALID_PRINTER_NAME
  EXPECT_EQ(answer.error(), "Windows refused to open the printer \"No Such Printer\" (error 1801)");

  // Listing must succeed and give a JSON array, whatever printers the machine has.
  const auto printers = commands::list_printers(spooler);
  ASSERT_TRUE(printers.ok());
  EXPECT_TRUE(printers.value().is_array());
}

// A raw job to a printer that wine exposes from a CUPS queue; the test script names the queue
// and the file its device writes when a scheduler of its own is running.
TEST(Spooler, ARawJobArrivesByteForByte) {
  const char* printer = std::getenv("TAWINDO_WINDOWS_PRINTER");
  const char* sink = std::getenv("TAWINDO_WINDOWS_PRINTER_SINK");
  // Both variables come from the test script; without them the test is skipped rather than failed.
  if (printer == nullptr || sink == nullptr) GTEST_SKIP() << "no printer queue was set up";
  SpoolerPrintingSystem spooler;
  const auto names = commands::list_printers(spooler);
  ASSERT_TRUE(names.ok());
  // The queue must be in the spooler's list before a job is sent, so a missing queue fails here
  // with the whole list shown.
  ASSERT_NE(std::find(names.value().begin(), names.value().end(), printer), names.value().end())
      << names.value().dump();
  const auto answer = commands::print_raw({printer, kReceiptBase64}, spooler);
  ASSERT_TRUE(answer.ok()) << answer.error();
  Bytes arrived;
  // The device writes its file some time after the job is accepted, so the file is polled every
  // 100 ms for up to 100 rounds (about 10 seconds), stopping once it holds as many bytes as the
  // receipt.
  for (int i = 0; i < 100 && arrived.size() < kReceipt.size(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream in(sink, std::ios::binary);
    arrived.assign(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_EQ(arrived, kReceipt);
}

class Files : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("tawindo-files-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::filesystem::path folder_;
  WindowsFileWriter writer_;
};

TEST_F(Files, CreatesReplacesAndWritesEmptyFiles) {
  // The file name has a non-ASCII letter, so the wide path is narrowed to the UTF-8 form that
  // write_file takes, and the name has to survive the way back.
  const auto path = folder_ / "Receipt ü.txt";
  std::string utf8;
  narrow(path.wstring(), utf8);
  ASSERT_EQ(writer_.write_file(utf8, Bytes{'l', 'o', 'n', 'g', 'e', 'r'}), std::nullopt);
  // Writing six bytes and then two shows that a replace truncates the file: a leftover tail would
  // read "abnger".
  ASSERT_EQ(writer_.write_file(utf8, Bytes{'a', 'b'}), std::nullopt);
  EXPECT_EQ(read(path), "ab");
  // An empty write must still leave the file in place, now with zero bytes.
  ASSERT_EQ(writer_.write_file(utf8, Bytes{}), std::nullopt);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST_F(Files, AFailureIsTheSystemsDescriptionWithItsCode) {
  std::string missing;
  narrow((folder_ / "no such folder" / "x.txt").wstring(), missing);
  const auto failure = writer_.write_file(missing, Bytes{'x'});
  ASSERT_TRUE(failure.has_value());
  EXPECT_TRUE(failure->ends_with(" (os error 3)")) << *failure;  // ERROR_PATH_NOT_FOUND
  // The system's description comes first, so the message must not begin with a blank.
  EXPECT_FALSE(failure->starts_with(" ")) << *failure;
}

TEST(SchemeRegistration, WritesTheUrlProtocolKeysForTheCurrentUser) {
  // The executable path contains a space, so the icon and command values must quote it; the
  // command also passes the link as a quoted %1, so a link with spaces stays one argument.
  const std::wstring executable = L"C:\\Program Files\\Tawindo\\tawindo-desktop.exe";
  ASSERT_TRUE(register_link_scheme(L"tawindo", executable));
  EXPECT_EQ(read_class_value(L"tawindo", L""), L"URL:tawindo protocol");
  // The URL Protocol value must exist and be empty; its presence marks the key as a link handler.
  EXPECT_EQ(read_class_value(L"tawindo", L"URL Protocol"), L"");
  EXPECT_EQ(read_class_value(L"tawindo\\DefaultIcon", L""), L"\"" + executable + L"\",0");
  EXPECT_EQ(read_class_value(L"tawindo\\shell\\open\\command", L""),
            L"\"" + executable + L"\" \"%1\"");
}

TEST(SingleInstance, TheWireFormKeepsEveryArgument) {
  // The arguments include an empty string and a non-ASCII one, and the directory has a space, so
  // the encoding must keep empty items and UTF-8 bytes.
  const HandOver sent{{"tawindo://open?deal=abc123", "", "ü"}, "C:\\Users\\a b"};
  const std::string wire = SingleInstance::encode(sent);
  HandOver back;
  ASSERT_TRUE(SingleInstance::decode(wire.data(), wire.size(), back));
  EXPECT_EQ(back.arguments, sent.arguments);
  EXPECT_EQ(back.working_directory, sent.working_directory);
  // A buffer that is not a complete encoded hand-over must be refused.
  EXPECT_FALSE(SingleInstance::decode("no end", 6, back));
}

TEST(SingleInstance, ASecondStartHandsItsLinkToTheFirst) {
  std::promise<HandOver> received;
  std::atomic<DWORD> thread_id{0};
  std::promise<bool> first;
  // This thread takes the first-instance role and keeps a message loop running so the instance can
  // receive the hand-over; a child process started with --hand-over plays the second start.
  std::thread running([&] {
    SingleInstance instance(L"com.tawindo.desktop.test");
    instance.on_hand_over([&](const HandOver& hand_over) { received.set_value(hand_over); });
    thread_id = GetCurrentThreadId();
    first.set_value(instance.first());
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  });
  // Waiting for the first instance to exist before any second one is tried keeps the roles fixed.
  ASSERT_TRUE(first.get_future().get());
  EXPECT_FALSE(SingleInstance(L"com.tawindo.desktop.test").first());

  // The test program itself, started with --hand-over, acts as the second start, and it exits 0
  // only when the running copy took the link.
  std::wstring command = L"\"" + executable_path() + L"\" --hand-over tawindo://open?deal=abc123";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                             &startup, &process));
  WaitForSingleObject(process.hProcess, 30000);
  // Status starts at 99, so if the exit code cannot be read it cannot pass as 0.
  DWORD status = 99;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(status, 0u);

  auto future = received.get_future();
  ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  const HandOver hand_over = future.get();
  // Only the link arrives, because the child drops --hand-over before sending its arguments.
  EXPECT_EQ(hand_over.arguments, std::vector<std::string>{"tawindo://open?deal=abc123"});
  EXPECT_FALSE(hand_over.working_directory.empty());
  // WM_QUIT makes GetMessageW return 0, which ends the loop so the thread can be joined and the
  // instance is destroyed on its own thread.
  PostThreadMessageW(thread_id, WM_QUIT, 0, 0);
  running.join();
}

TEST(ExecutableResources, CarryTheVersionAndTheIcon) {
  const std::wstring self = executable_path();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(self.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(self.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, (3u << 16) | 2u);
  EXPECT_EQ(fixed->dwFileVersionLS, (7u << 16) | 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, (3u << 16) | 2u);
  EXPECT_EQ(fixed->dwProductVersionLS, (7u << 16) | 0u);
  for (const auto& [name, expected] :
       {std::pair{L"CompanyName", "tawindo"}, std::pair{L"ProductName", "Tawindo"},
        std::pair{L"ProductVersion", "3.2.7.0"}}) {
    wchar_t* value = nullptr;
    // 040904B0 selects the US English, Unicode string table, so each string value must be stored
    // in that block.
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    ASSERT_TRUE(
        VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length));
    std::string text;
    narrow(value, text);
    EXPECT_EQ(text, expected);
  }
  HICON icon = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0));
  EXPECT_NE(icon, nullptr);
  if (icon != nullptr) DestroyIcon(icon);
}

}  // namespace
}  // namespace tawindo::platform::windows
