#include "routegen/state.h"

namespace tarnvel {

Text ConfigName;
Text NetworkName;
Text NodelistBase;
Text RouteSuffix;
Text RouteListPath;
Text NodelistName;
std::int16_t InputFileNumber = 0;
Text CurrentLine;
Text LineHead;
Text CurrentZone;
Text CurrentNet;

void ResetState() {
  for (Text* text : {&ConfigName, &NetworkName, &NodelistBase, &RouteSuffix, &RouteListPath,
                     &NodelistName, &CurrentLine, &LineHead, &CurrentZone, &CurrentNet}) {
    text->clear();
  }
  InputFileNumber = 0;
}

}  // namespace tarnvel
