// Readies, once when the server starts, what the first print job would otherwise set up while its file
// waits: OpenSSL's SHA-256 (the history's fingerprint), Qt's printer object with its print plug-in and the
// set-up of the first printer the settings name, Qt's PDF writer with the font database, and the PNG and
// JPEG readers. Measured on the latency bench: the first file after a start took 30-80 ms from its close
// to its move, the later ones about 10 ms; with this it takes about as long as they do.
#pragma once

#include <optional>
#include <string>

class SettingsLL;

// The printer field of the first file type collected (its printer is not "NONE") of the first setting, in
// the order collection walks them: "default", a queue or the built-in printer; none when nothing is.
std::optional<std::string> FirstPrinterInUse(SettingsLL& settings);

// The set-up above, for the printer that `printerSetting` chooses as a job's would. A printer that
// cannot take a job now is not set up: its first job waits anyway. Never throws; what fails here is left
// to the first job, which reports it as it always would.
void WarmUpEngines(const std::optional<std::string>& printerSetting);
