/*
 * Turns the record of a dry run into text, one fact a line, in the order configuration, old route
 * list, nodelist, new route list. The summary tells which files the run got to, and the host,
 * asked by host_path, gives their sizes and the bytes written. Facts the run did not reach are
 * mostly left out, so a failed run gives a shorter account.
 */
#include "routegen/dry_run_account.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dos/run/stderr_line.h"

namespace tarnvel {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The plural only adds an "s": 1 gives "1 line", 0 gives "0 lines".
Text Counted(std::int64_t count, std::string_view unit) {
  return std::to_string(count) + " " + Text(unit) + (count == 1 ? "" : "s");
}

Text Named(const RunFileName& file) { return file.dos_name + " (" + file.host_path + ")"; }

// The lines of a route list, each without its CR LF; bytes after the last
// CR LF are a line too.
std::vector<std::string_view> LinesOf(std::string_view bytes) {
  // The views point into the caller's bytes and must not outlive them.
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find(kLineEnd);
    lines.push_back(bytes.substr(0, end));
    // Without this break, npos + 2 would wrap round to 1 and the rest would be taken again, one
    // byte shorter each time. In "#1:2/A", CR LF, "#1:3/B", the first end is 6 and 8 bytes go; the
    // second search finds none and "#1:3/B" is the last line.
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + kLineEnd.size());
  }
  return lines;
}

// Each line is made printable before its line feed is added, so a control byte in a name or route
// line cannot break the account's layout.
class Account {
 public:
  explicit Account(bool utf8) : utf8_(utf8) {}

  void Add(std::string_view line) {
    text_ += PrintableLine(line, utf8_);
    text_ += '\n';
  }
  const Text& text() const { return text_; }

 private:
  bool utf8_;
  Text text_;
};

void TellRouteList(Account& account, const RunSummary& summary, const DryRunHost& host,
                   bool ended_normally) {
  if (!summary.route_list) {
    // Said only after a normal end: a failed run may have stopped before its first route line.
    if (ended_normally) account.Add("route list: none would be written (no route line)");
    return;
  }
  const RunFileName& file = *summary.route_list;
  const std::string* bytes = host.BytesWritten(file.host_path);
  if (!bytes) {
    // The host holds no bytes for this file, so no counts are given.
    account.Add("route list: " + Named(file) + ", would be written");
    return;
  }
  const std::vector<std::string_view> lines = LinesOf(*bytes);
  account.Add("route list: " + Named(file) + ", " +
              Counted(static_cast<std::int64_t>(lines.size()), "line") + ", " +
              Counted(static_cast<std::int64_t>(bytes->size()), "byte") + ", would be written");
  // An empty file has no front or back to show.
  if (lines.empty()) return;
  account.Add("first line: " + Text(lines.front()));
  account.Add("last line: " + Text(lines.back()));
}

}  // namespace

Text DryRunAccount(const RunSummary& summary, const DryRunHost& host, bool ended_normally) {
  Account account(summary.names_in_utf8);
  if (summary.configuration) account.Add("configuration: " + Named(*summary.configuration));
  if (summary.old_route_list) {
    const RunFileName& file = *summary.old_route_list;
    // A size the host does not have is shown as 0 bytes.
    const std::int64_t size = host.SizeRemoved(file.host_path).value_or(0);
    account.Add("old route list: " + Named(file) + ", " + Counted(size, "byte") +
                ", would be deleted");
  } else if (summary.old_route_list_searched && !summary.old_route_list_found) {
    // A list that was found but has no deletion recorded gets no line, as "none" would be untrue.
    account.Add("old route list: none");
  }
  if (summary.nodelist) {
    const RunFileName& file = *summary.nodelist;
    const std::int64_t size = host.SizeRead(file.host_path).value_or(0);
    account.Add("nodelist: " + Named(file) + ", " + Counted(size, "byte"));
  }
  TellRouteList(account, summary, host, ended_normally);
  return account.text();
}

}  // namespace tarnvel
