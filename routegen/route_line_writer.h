#pragma once

// The route lines of a run, each appended to the route list on its own: the
// file is opened and closed twice for every line and never held open
// between lines, so that all lines written so far are on disk at any
// moment.

#include "dos/run/text.h"
#include "dos/run_time.h"
#include "routegen/configuration_notes.h"
#include "routegen/run_state.h"
#include "routegen/run_summary.h"

namespace tarnvel {

class RouteLineWriter {
 public:
  // The route list and the suffix are lines 4 and 3 of the configuration
  // as state holds them, told by notes should an append fail; summary gets
  // the route list once the first append finds it.
  RouteLineWriter(RunTime& run, const RunState& state, ConfigurationNotes& notes,
                  RunSummary& summary)
      : run_(run), state_(state), notes_(notes), summary_(summary) {}
  RouteLineWriter(const RouteLineWriter&) = delete;
  RouteLineWriter& operator=(const RouteLineWriter&) = delete;

  // Appends "#" zone ":" net "/" suffix CR LF.
  void Append(const Text& zone, const Text& net);
  // The route line last appended, with its CR LF.
  const Text& line() const { return line_; }

 private:
  // A configuration text as normalised for its use. The route list's name
  // and the suffix are normalised at every append and do not change during
  // a run, so the result is made again only for a text that differs from
  // the last one.
  struct Normalised {
    const Text& Of(const Text& text) {
      if (text != source) Renew(text);
      return result;
    }
    void Renew(const Text& text);

    Text source;
    Text result;  // Normalise(source); both start empty, as Normalise("") is
  };
  // What follows the net in every route line: "/", the suffix as normalised,
  // CR LF; made again only for a suffix that differs from the last one.
  struct LineEnd {
    const Text& Of(const Text& suffix) {
      if (suffix != source) Renew(suffix);
      return result;
    }
    void Renew(const Text& suffix);

    Text source;
    Text result = "/\r\n";  // for the empty suffix
  };

  void MakeLine(std::string_view zone, std::string_view net, std::string_view end);

  RunTime& run_;
  const RunState& state_;
  ConfigurationNotes& notes_;
  RunSummary& summary_;
  Normalised route_list_name_;
  LineEnd line_end_;
  // The route line is made afresh for every line, in a buffer that keeps its
  // room, so that an append allocates nothing.
  Text line_;
};

}  // namespace tarnvel
