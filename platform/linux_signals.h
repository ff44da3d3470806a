#pragma once

// The process's signals, and what their handlers share with the terminal:
// the console to put back, the terminal modes the program wants, the bytes
// that end the picture, and a failed run's held line. The state lives with
// the handlers; the terminal reaches it only through these functions.

#include <string_view>

namespace tarnvel {

// For the whole run: SIGINT, SIGQUIT, SIGPIPE and SIGXFSZ are ignored;
// SIGTERM and SIGHUP first put the terminal back (cursor shown below the
// picture, colours and scrolling region reset, terminal modes restored),
// write a failed run's held line, and then end the program as the signal
// does; SIGTSTP puts the terminal back before the program stops, and SIGCONT
// takes it again when the program is in the foreground. A signal that is
// ignored when the program starts (SIGHUP under nohup) stays ignored. Called
// once by the entry point, before the run.
void InstallSignalHandling();

// The console descriptor the handlers put back; -1 for none.
void ShareConsoleWithHandlers(int fd);
// Whether anything was written to the console, so that it needs putting
// back.
void NoteConsoleWritten();
bool ConsoleWritten();
// What puts the console back: ends a cut-off sequence, resets the
// scrolling region and the colours, shows the cursor.
std::string_view PutBackBytes();

// The modes the program works in: the shell's own, keys silenced for the
// run, or those of the key prompt. Put into effect when the program is in
// the foreground, and again whenever it comes there.
enum class TerminalModes { kShell, kSilent, kKeys };
TerminalModes WantedModes();
void WantModes(TerminalModes modes);

// The wait of the key prompt for a key in the foreground; in the background
// the terminal is not the program's to flush or read, and it waits to be
// continued or brought forward.
enum class KeyWait { kKeyReady, kContinued, kNoKey };
KeyWait WaitForKeyInFront();

// Whether the program was continued, or came to the foreground while it
// waited to get there, since the last call; it has then taken the terminal
// again.
bool TakeContinued();

// The console bytes a signal that ends or stops the program writes after it
// has put the terminal back.
void SetSignalEndBytes(std::string_view console_bytes);
// The failed run's line that a signal ending the program writes on its way
// out, until it is forgotten (once written the ordinary way).
void HoldLineForHandlers(std::string_view line);
void ForgetHeldLine();

}  // namespace tarnvel
