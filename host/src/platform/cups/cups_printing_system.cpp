#include "platform/cups/cups_printing_system.h"

#include <cups/cups.h>

#include <chrono>

namespace tawindo::platform {
namespace {

using commands::PrintFailure;

// The scheduler's status of the call just made; never zero for a refusal.
PrintFailure last_failure(int fallback) {
  const int status = static_cast<int>(cupsLastError());
  return {status > static_cast<int>(IPP_STATUS_OK_EVENTS_COMPLETE) ? status : fallback};
}

// Printing runs on a worker and may wait for a slow scheduler; the list of printers is asked on
// the main thread, so a scheduler that does not answer must not hold the window for long.
constexpr int kPrintConnectMilliseconds = 30000;
constexpr int kListConnectMilliseconds = 1000;
// Answers are awaited in short steps until one deadline for the whole list has passed (the
// list takes several requests; CUPS adds about a second of its own to each).
constexpr double kListAnswerStepSeconds = 0.25;
constexpr std::chrono::milliseconds kListAnswerDeadline(1000);

int wait_until_deadline(http_t*, void* deadline) {
  return std::chrono::steady_clock::now() <
         *static_cast<std::chrono::steady_clock::time_point*>(deadline);
}

class HttpConnection {
 public:
  explicit HttpConnection(int connect_milliseconds)
      : http_(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                           connect_milliseconds, nullptr)) {}
  ~HttpConnection() {
    if (http_ != nullptr) httpClose(http_);
  }
  HttpConnection(const HttpConnection&) = delete;
  HttpConnection& operator=(const HttpConnection&) = delete;
  http_t* get() const { return http_; }

 private:
  http_t* http_;
};

class CupsPrinter final : public commands::OpenPrinter {
 public:
  CupsPrinter(std::unique_ptr<HttpConnection> http, std::string name)
      : http_(std::move(http)), name_(std::move(name)) {}
  ~CupsPrinter() override {
    // A job left half made would be held by the scheduler for good.
    if (job_id_ > 0 && !finished_) cupsCancelJob2(http_->get(), name_.c_str(), job_id_, 0);
  }

  std::optional<PrintFailure> start_document(std::string_view job_name,
                                             std::string_view data_type) override {
    job_name_ = job_name;
    format_ = data_type == "RAW" ? CUPS_FORMAT_RAW : std::string(data_type);
    job_id_ = cupsCreateJob(http_->get(), name_.c_str(), job_name_.c_str(), 0, nullptr);
    if (job_id_ <= 0) return last_failure(static_cast<int>(IPP_STATUS_ERROR_INTERNAL));
    return std::nullopt;
  }

  // The document is started with the first bytes: the scheduler refuses an empty document,
  // so an empty receipt becomes a job that is closed without one.
  std::optional<PrintFailure> start_page() override { return std::nullopt; }

  std::variant<std::size_t, PrintFailure> write(const std::uint8_t* bytes,
                                                std::size_t size) override {
    if (size == 0) return std::size_t{0};
    const http_status_t started = cupsStartDocument(http_->get(), name_.c_str(), job_id_,
                                                    job_name_.c_str(), format_.c_str(), 1);
    if (started != HTTP_STATUS_CONTINUE) return last_failure(static_cast<int>(started));
    document_started_ = true;
    const http_status_t status =
        cupsWriteRequestData(http_->get(), reinterpret_cast<const char*>(bytes), size);
    if (status != HTTP_STATUS_CONTINUE) return last_failure(static_cast<int>(status));
    return size;
  }

  void end_page() override {}

  std::optional<PrintFailure> end_document() override {
    if (job_id_ <= 0 || finished_) return std::nullopt;
    const ipp_status_t status =
        document_started_ ? cupsFinishDocument(http_->get(), name_.c_str()) : close_job();
    document_started_ = false;
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE) return PrintFailure{static_cast<int>(status)};
    finished_ = true;
    return std::nullopt;
  }

 private:
  ipp_status_t close_job() {
    ipp_t* request = ippNewRequest(IPP_OP_CLOSE_JOB);
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", name_.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job_id_);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippDelete(cupsDoRequest(http_->get(), request, "/jobs/"));
    return cupsLastError();
  }

  std::unique_ptr<HttpConnection> http_;
  std::string name_;
  std::string job_name_;
  std::string format_;
  int job_id_ = 0;
  bool document_started_ = false;
  bool finished_ = false;
};

}  // namespace

std::vector<std::string> CupsPrintingSystem::printer_names() {
  HttpConnection http(kListConnectMilliseconds);
  std::vector<std::string> names;
  if (http.get() == nullptr) return names;
  auto deadline = std::chrono::steady_clock::now() + kListAnswerDeadline;
  httpSetTimeout(http.get(), kListAnswerStepSeconds, wait_until_deadline, &deadline);
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(http.get(), &dests);
  for (int i = 0; i < count; ++i) {
    // Instances are saved option sets of a printer listed already.
    if (dests[i].instance == nullptr && dests[i].name != nullptr) names.emplace_back(dests[i].name);
  }
  cupsFreeDests(count, dests);
  return names;
}

std::variant<std::unique_ptr<commands::OpenPrinter>, PrintFailure> CupsPrintingSystem::open_printer(
    const std::string& name) {
  auto http = std::make_unique<HttpConnection>(kPrintConnectMilliseconds);
  if (http->get() == nullptr) {
    return PrintFailure{static_cast<int>(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)};
  }
  cups_dest_t* dest = cupsGetNamedDest(http->get(), name.c_str(), nullptr);
  if (dest == nullptr) return last_failure(static_cast<int>(IPP_STATUS_ERROR_NOT_FOUND));
  cupsFreeDests(1, dest);
  return std::make_unique<CupsPrinter>(std::move(http), name);
}

}  // namespace tawindo::platform
