// The printers of this machine as the print engines and the spooler check see them: the CUPS
// destinations, then the built-in PDF printer that is always there, even without CUPS.
#pragma once

#include <string>
#include <vector>

// Writes each document as a PDF file into printed/ beside the executable; never queues anything.
inline constexpr const char* kBuiltinPdfPrinter = "KelvanePDF";

// The CUPS destinations in CUPS's order (by name), then kBuiltinPdfPrinter. Instances ("name/instance")
// are left out, and so is a CUPS destination that has the built-in printer's name. Without a reachable
// scheduler the list is the built-in printer alone.
std::vector<std::string> InstalledPrinters();

// The default destination as CUPS gives it to this user (LPDEST and PRINTER, the user's lpoptions, then
// the scheduler's default), else kBuiltinPdfPrinter.
std::string DefaultPrinterName();

// Makes a CUPS destination the default of this user for every program that asks CUPS for it (lp, Qt),
// by writing ~/.cups/lpoptions (root's too). False, with nothing changed, for a name CUPS does not
// know, for kBuiltinPdfPrinter (CUPS cannot point at it) and when lpoptions cannot be written.
bool SetDefaultPrinter(const std::string& printerName);

// Counts the active (pending, held or processing) jobs of one destination, whoever submitted them. On
// success stores the count in `jobCount` and returns true; returns false and leaves `jobCount` alone for
// a name that CUPS does not know or when the scheduler cannot be asked. kBuiltinPdfPrinter counts 0.
bool CountSpoolJobs(const std::string& printerName, int& jobCount);

// True when the CUPS scheduler that this process talks to (CUPS_SERVER, client.conf, else the local
// socket) accepts a connection. A scheduler that is down is not the same as a printer it does not know:
// jobs for a CUPS printer wait for it instead of going to the default printer. (CUPS reports a refused
// connection as an internal error, so a failed request alone does not tell.)
bool SchedulerReachable();

// Whether a CUPS destination can take a job now, as its scheduler says.
enum class PrinterReadiness {
    Ready,          // accepting and not stopped, or no destination at all (not this question)
    SchedulerDown,  // the scheduler cannot be reached
    Stopped,        // the queue is stopped: the scheduler would hold the job
    Rejecting,      // the queue does not accept jobs
};

// What one question to the scheduler says about the destination a job on `printerName` would print on.
struct CupsDestination {
    // The destination: `printerName` itself when it is a CUPS queue (compared exactly, letter case
    // included; instances and a queue with the built-in printer's name do not count), else the default
    // destination. Empty when there is neither, and when the scheduler cannot be reached.
    std::string name;
    PrinterReadiness readiness = PrinterReadiness::Ready;  // Ready when there is no destination at all
};

// Finds the destination for `printerName` (empty: the default) on this thread's connection to the
// scheduler: one request for a queue's own name, one or two more for the default.
CupsDestination FindCupsDestination(const std::string& printerName);

// The readiness of the CUPS destination `printerName`; an empty name, and a name the scheduler does not know,
// ask about the default destination, as printing on them would use it.
PrinterReadiness CupsPrinterReadiness(const std::string& printerName);
