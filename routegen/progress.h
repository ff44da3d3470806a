#pragma once
// Placeholder until the progress display lands.
namespace tarnvel {
void StartProgressScreen();
void ShowHeader();
void ShowZone();
void ShowHost();
void ShowCompletion();
}  // namespace tarnvel
