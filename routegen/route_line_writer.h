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
  template <Text (*Make)(std::string_view)>
  class Remade {
   public:
    const Text& Of(const Text& text) {
      // Made before it is kept: a text that fails to be made leaves the
      // last one.
      if (text != source_) {
        result_ = Make(text);
        source_ = text;
      }
      return result_;
    }

   private:
    Text source_;
    Text result_ = Make(source_);
  };
  // What follows the net in every route line: "/", the suffix as
  // normalised, CR LF.
  static Text LineEndOf(std::string_view suffix);

  void MakeLine(std::string_view zone, std::string_view net, std::string_view end);

  RunTime& run_;
  const RunState& state_;
  ConfigurationNotes& notes_;
  RunSummary& summary_;
  Remade<Normalise> route_list_name_;
  Remade<LineEndOf> line_end_;
  // The route line is made afresh for every line, in a buffer that keeps its
  // room, so that an append allocates nothing.
  Text line_;
};

}  // namespace tarnvel
