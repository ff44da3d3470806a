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
  // A text made from a configuration text. The route list's name and the
  // suffix are looked at at every append and do not change during a run, so
  // the text is made again only for one that differs from the last one.
  class Remade {
   public:
    using Make = Text (*)(std::string_view);
    explicit Remade(Make make) : make_(make), result_(make(source_)) {}
    const Text& Of(const Text& text) {
      if (text != source_) Renew(text);
      return result_;
    }

   private:
    void Renew(const Text& text);

    Make make_;
    Text source_;
    Text result_;
  };
  // What follows the net in every route line: "/", the suffix as
  // normalised, CR LF.
  static Text LineEndOf(std::string_view suffix);

  void MakeLine(std::string_view zone, std::string_view net, std::string_view end);

  RunTime& run_;
  const RunState& state_;
  ConfigurationNotes& notes_;
  RunSummary& summary_;
  Remade route_list_name_{Normalise};
  Remade line_end_{LineEndOf};
  // The route line is made afresh for every line, in a buffer that keeps its
  // room, so that an append allocates nothing.
  Text line_;
};

}  // namespace tarnvel
