/*
 * Tests PageBridge with a shell that records its calls and an executor that queues work. Each
 * request is wrapped in the relay's envelope of frame origin, top-frame flag and request text,
 * then passed to handle, and the reply is captured as JSON. The tests cover which origins and
 * frames are answered, and the refusal of unknown commands, events and addresses. They also cover
 * the link kept and announced to the page. Worker commands must check their arguments first and
 * answer only once the main-thread continuation runs.
 */
#include "bridge/page_bridge.h"

#include <gtest/gtest.h>

namespace tawindo::bridge {
namespace {

// The tests expect an exact match on this origin: the same host with a port, a path or another
// host name under the scheme is refused.
constexpr const char* kOwnOrigin = "tawindo-app://tawindo.localhost";

// What the relay sends for a request made in a frame of `origin`.
std::string envelope(const Json& request, const Json& origin = kOwnOrigin, bool top = true) {
  // The request is nested as JSON text, not as an object, and "top" tells whether the frame is the
  // main one.
  return Json{{"origin", origin}, {"top", top}, {"request", request.dump()}}.dump();
}

class RecordingShell : public HostShell {
 public:
  // Each call is appended so tests can check what reached the desktop, the user and the page.
  std::vector<std::string> opened, messages, scripts;
  void open_outside(const std::string& url) override { opened.push_back(url); }
  void show_message(const std::string& text) override { messages.push_back(text); }
  void run_in_page(const std::string& script) override { scripts.push_back(script); }
};

// Holds worker and main-thread work until the test runs it, so the hops can be seen.
class QueueExecutor : public Executor {
 public:
  std::vector<std::function<void()>> workers, mains;
  // Nothing runs here. Running a workers entry executes the work and only then queues the
  // continuation on mains, so a test can observe the state between the two hops.
  void run_on_worker(std::function<void()> work, std::function<void()> then) override {
    workers.push_back([this, work = std::move(work), then = std::move(then)]() mutable {
      work();
      mains.push_back(std::move(then));
    });
  }
};

class PageBridgeTest : public testing::Test {
 protected:
  // The fourth argument is a development origin the bridge also trusts; the last test shows
  // loopback pages are refused without it.
  PageBridgeTest() : bridge_(make_commands(), shell_, executor_, "http://127.0.0.1:5173") {}

  std::vector<commands::HostCommand> make_commands() {
    // One preparer serves both commands. It refuses missing text before any PreparedCall exists,
    // and the prepared call counts its runs in runs_, so tests can prove nothing ran.
    auto echo = [this](const Json& args) -> Outcome<commands::PreparedCall> {
      if (!args.contains("text")) {
        return Outcome<commands::PreparedCall>::failure("the argument text of slow is missing");
      }
      return commands::PreparedCall([this, args] {
        ++runs_;
        return commands::CommandResult(args["text"]);
      });
    };
    return {{"quick", commands::RunsOn::kMainThread, echo},
            {"slow", commands::RunsOn::kWorker, echo}};
  }

  Json call(const std::string& command, const Json& args = Json::object(),
            const Json& origin = kOwnOrigin, bool top = true) {
    // Every call uses id 7, which ok and error also expect.
    return send(envelope(Json{{"id", 7}, {"command", command}, {"args", args}}, origin, top));
  }

  Json send(const std::string& text) {
    Json answer;
    // The reply lands only if handle answers synchronously; for a worker command, answer stays
    // null until the queued continuation runs.
    bridge_.handle(text, [&](std::string reply) { answer = Json::parse(reply); });
    return answer;
  }

  static Json ok(const Json& value) { return {{"id", 7}, {"ok", true}, {"value", value}}; }
  static Json error(const std::string& text) { return {{"id", 7}, {"ok", false}, {"error", text}}; }

  RecordingShell shell_;
  QueueExecutor executor_;
  int runs_ = 0;
  // Declared after shell_, executor_ and runs_, so those are constructed before the bridge that is
  // given them.
  PageBridge bridge_;
};

TEST_F(PageBridgeTest, AnswersOnlyTheMainFrameOfTheHostsOwnOriginAndTheDevelopmentServer) {
  // host_version is not among the test's commands, so the bridge answers it itself.
  EXPECT_EQ(call("host_version"), ok("3.2.7"));
  EXPECT_EQ(call("host_version", {}, "http://127.0.0.1:5173"), ok("3.2.7"));
  const Json refused = error("this page may not use the Tawindo host");
  // The frame's own origin decides: "null" is what a data: page or a sandboxed frame has.
  for (const char* origin :
       {"https://evil.example", "http://127.0.0.1:8787", "null", "tawindo-app://other.localhost",
        "tawindo-app://tawindo.localhost:81", "tawindo-app://tawindo.localhost/index.html", ""}) {
    // A loopback address on another port, another host under our scheme, a port, a path and an
    // empty origin are all refused.
    EXPECT_EQ(call("quick", {{"text", "x"}}, origin), refused) << origin;
  }
  // Our origin in a frame inside the page is not the page.
  EXPECT_EQ(call("quick", {{"text", "x"}}, kOwnOrigin, false), refused);
  // Without the relay's marks (or with mistyped ones) nothing is trusted.
  const Json request = {{"id", 7}, {"command", "quick"}, {"args", {{"text", "x"}}}};
  // A bare request, a missing "top", "top" as a string and an origin as an array all fail; no case
  // may run a command.
  for (const std::string& text :
       {request.dump(), Json{{"origin", kOwnOrigin}, {"request", request.dump()}}.dump(),
        Json{{"origin", kOwnOrigin}, {"top", "true"}, {"request", request.dump()}}.dump(),
        Json{{"origin", Json::array({kOwnOrigin})}, {"top", true}, {"request", request.dump()}}
            .dump()}) {
    EXPECT_EQ(send(text)["ok"], false) << text;
  }
  EXPECT_EQ(runs_, 0);
}

TEST_F(PageBridgeTest, RefusesWhatIsOutsideThePermissionSet) {
  EXPECT_EQ(call("delete_files"), error("the host has no command named \"delete_files\""));
  // Any address outside the allowed schemes is refused before the shell is reached.
  for (const char* url : {"file:///etc/passwd", "ftp://files.example/", "javascript:alert(1)"}) {
    EXPECT_EQ(call("open_url", {{"url", url}}),
              error("the host opens only https, http, mailto, tel and sms addresses"));
  }
  EXPECT_EQ(call("open_url", Json::object()), error("the argument url of open_url is missing"));
  EXPECT_EQ(call("listen", {{"event", "file-dropped"}}),
            error("the host has no event named \"file-dropped\""));
  EXPECT_TRUE(shell_.opened.empty());

  // Unreadable request text gets a null id, since no id could be read from it.
  EXPECT_EQ(
      send(Json{{"origin", kOwnOrigin}, {"top", true}, {"request", "{not json"}}.dump()),
      (Json{{"id", nullptr}, {"ok", false}, {"error", "the host could not read that request"}}));
}

TEST_F(PageBridgeTest, OpensAllowedAddressesAndShowsMessages) {
  for (const char* url : {"https://tawindo.example/terms", "mailto:help@tawindo.example",
                          "sms:+254700000000", "tel:+254700000000"}) {
    EXPECT_EQ(call("open_url", {{"url", url}}), ok(nullptr));
  }
  EXPECT_EQ(shell_.opened.size(), 4u);
  EXPECT_EQ(call("show_message", {{"message", "Saved"}}), ok(nullptr));
  EXPECT_EQ(shell_.messages, std::vector<std::string>{"Saved"});
  // Each listen answers a fresh integer handle, which unlisten takes back.
  const Json first = call("listen", {{"event", "new-link"}});
  const Json second = call("listen", {{"event", "new-link"}});
  EXPECT_TRUE(first["value"].is_number_integer());
  EXPECT_NE(first["value"], second["value"]);
  EXPECT_EQ(call("unlisten", {{"handle", first["value"]}}), ok(nullptr));
}

TEST_F(PageBridgeTest, KeepsAndAnnouncesTheAcceptedLink) {
  EXPECT_EQ(call("current_links"), ok(nullptr));
  // Two links at once and a non-link address are both ignored: no script runs, and only the later
  // single link is kept.
  bridge_.accept_arguments({"tawindo://open?deal=a", "tawindo://open?deal=b"});
  bridge_.accept_arguments({"https://tawindo.example/"});
  EXPECT_TRUE(shell_.scripts.empty());
  bridge_.accept_arguments({"tawindo://open?deal=abc123&note=\"</script>"});
  EXPECT_EQ(call("current_links"),
            ok(Json::array({"tawindo://open?deal=abc123&note=\"</script>"})));
  ASSERT_EQ(shell_.scripts.size(), 1u);
  EXPECT_EQ(shell_.scripts[0],
            event_script("new-link", Json::array({"tawindo://open?deal=abc123&note=\"</script>"})));
  // The quote in the link is escaped inside the JSON string, so the link cannot close the string
  // in the emitted script.
  EXPECT_EQ(shell_.scripts[0],
            "window.__TAWINDO__&&window.__TAWINDO__._emit(\"new-link\","
            "[\"tawindo://open?deal=abc123&note=\\\"</script>\"]);");
}

TEST_F(PageBridgeTest, ChecksArgumentsBeforeRunningAndRunsSlowCommandsOnAWorker) {
  // A failed argument check answers at once and queues no worker.
  EXPECT_EQ(call("slow", Json::object()), error("the argument text of slow is missing"));
  EXPECT_TRUE(executor_.workers.empty());

  // A main-thread command answers synchronously with the text it was given.
  EXPECT_EQ(call("quick", {{"text", "now"}}), ok("now"));
  EXPECT_TRUE(executor_.workers.empty());

  Json answer;
  bridge_.handle(envelope({{"id", 9}, {"command", "slow"}, {"args", {{"text", "later"}}}}),
                 [&](std::string text) { answer = Json::parse(text); });
  EXPECT_TRUE(answer.is_null());
  ASSERT_EQ(executor_.workers.size(), 1u);
  executor_.workers[0]();
  EXPECT_TRUE(answer.is_null()) << "answered off the main thread";
  ASSERT_EQ(executor_.mains.size(), 1u);
  executor_.mains[0]();
  EXPECT_EQ(answer, (Json{{"id", 9}, {"ok", true}, {"value", "later"}}));
}

TEST(PageBridge, WithoutADevelopmentServerLoopbackPagesAreRefused) {
  RecordingShell shell;
  QueueExecutor executor;
  // No development origin is given, so only the own origin is trusted, and an empty origin matches
  // nothing.
  PageBridge bridge({}, shell, executor);
  EXPECT_TRUE(bridge.trusts_origin(kOwnOrigin));
  EXPECT_FALSE(bridge.trusts_origin("http://127.0.0.1:5173"));
  EXPECT_FALSE(bridge.trusts_origin(""));
}

}  // namespace
}  // namespace tawindo::bridge
