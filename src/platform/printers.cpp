/*
 * Answers questions about print queues through libcups, with the built-in PDF printer handled
 * apart from the CUPS queues. FindCupsDestination is the centre: it asks the named queue directly,
 * then through the general lookup, then falls back on the default destination, and tries a
 * connection only when all of that yields nothing. The other functions stand alone and fetch fresh
 * data at each call. Whatever libcups allocates is freed before they return.
 */
#include "platform/printers.h"

#include <cups/cups.h>

#include <cstdlib>
#include <iterator>

#include "platform/queue_request.h"

std::vector<std::string> InstalledPrinters() {
    std::vector<std::string> names;
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count; ++i) {
        const cups_dest_t& dest = dests[i];
        // Instances are saved option sets of a queue that is listed anyway. A CUPS queue bearing
        // the built-in printer's name is left out because that name is added once below, which
        // also means the list is never empty, even without a scheduler.
        if (dest.instance == nullptr && std::string(dest.name) != kBuiltinPdfPrinter) {
            names.emplace_back(dest.name);
        }
    }
    cupsFreeDests(count, dests);
    names.emplace_back(kBuiltinPdfPrinter);
    return names;
}

// Without a default destination, or without a scheduler to name one, the built-in PDF printer
// stands in.
std::string DefaultPrinterName() {
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (dest == nullptr) {
        return kBuiltinPdfPrinter;
    }
    std::string name = dest->name;
    cupsFreeDests(1, dest);
    return name;
}

bool SetDefaultPrinter(const std::string& printerName) {
    if (printerName == kBuiltinPdfPrinter) {
        return false;
    }
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    bool found = false;
    for (int i = 0; i < count; ++i) {
        // The name must belong to a plain queue, not an instance, in exactly this letter case. If
        // none matches, nothing is written and the present default remains.
        found = found || (dests[i].instance == nullptr && printerName == dests[i].name);
    }
    if (found) {
        for (int i = 0; i < count; ++i) {
            // Every entry is assigned, which also clears the mark of the former default.
            dests[i].is_default = dests[i].instance == nullptr && printerName == dests[i].name;
        }
        // The call saves the list as a whole, so all destinations go back, not just the changed
        // one; it returns 0 on success.
        found = cupsSetDests2(CUPS_HTTP_DEFAULT, count, dests) == 0;
    }
    cupsFreeDests(count, dests);
    return found;
}

// On false, `jobCount` keeps what it held, so the caller must not take it for a count.
bool CountSpoolJobs(const std::string& printerName, int& jobCount) {
    if (printerName == kBuiltinPdfPrinter) {
        jobCount = 0;
        return true;
    }
    // An empty name would ask for the jobs of every destination.
    if (printerName.empty()) {
        return false;
    }
    cups_job_t* jobs = nullptr;
    // The 0 asks for the jobs of all users, not just one's own; only jobs not yet finished are
    // counted. An idle queue gives 0, an error a negative number.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, printerName.c_str(), 0, CUPS_WHICHJOBS_ACTIVE);
    if (count < 0) {
        return false;
    }
    cupsFreeJobs(count, jobs);
    jobCount = count;
    return true;
}

// Opens a connection of its own, apart from the shared default one, and gives up connecting after
// 3000 milliseconds.
bool SchedulerReachable() {
    http_t* http =
        httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 3000, nullptr);
    if (http == nullptr) {
        return false;
    }
    httpClose(http);
    return true;
}

namespace {

// Rejecting takes precedence: a queue with accepting "false" and state "5" (stopped) is reported
// as Rejecting. Option values are text, hence atoi. A missing option counts as no obstacle, so a
// destination with neither is Ready.
PrinterReadiness ReadinessOf(const cups_dest_t& dest) {
    const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest.num_options, dest.options);
    const char* state = cupsGetOption("printer-state", dest.num_options, dest.options);
    if (accepting != nullptr && std::string(accepting) == "false") {
        return PrinterReadiness::Rejecting;
    }
    if (state != nullptr && std::atoi(state) == IPP_PSTATE_STOPPED) {
        return PrinterReadiness::Stopped;
    }
    return PrinterReadiness::Ready;
}

// Asks the queue `name` itself for the three attributes a job needs, where cupsGetNamedDest would ask
// for about forty and read the lpoptions files: a reply a tenth of the size, which libcups reads a field
// at a time. True when `name` is a queue by exactly that name; anything else (no such queue, an
// instance, another letter case, no answer) is left to cupsGetNamedDest.
bool AskQueue(const std::string& name, CupsDestination& found) {
    // A slash marks "name/instance", which is no queue name by itself.
    if (name.find('/') != std::string::npos) {
        return false;
    }
    static const char* const kAttributes[] = {"printer-name", "printer-state", "printer-is-accepting-jobs"};
    ipp_t* request = NewQueueRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, name);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kAttributes)), nullptr, kAttributes);
    // cupsDoRequest frees the request, so only the response is left to delete.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    bool known = false;
    // The success codes of IPP end at this value; higher ones are errors, such as a queue that
    // does not exist.
    if (response != nullptr && cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) {
        ipp_attribute_t* queue = ippFindAttribute(response, "printer-name", IPP_TAG_NAME);
        ipp_attribute_t* state = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
        ipp_attribute_t* accepting = ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
        const char* queueName = queue != nullptr ? ippGetString(queue, 0, nullptr) : nullptr;
        // CUPS also answers to another letter case, so the name it returns is compared exactly. If
        // any of the three attributes is missing, `found` stays untouched and the slower lookup
        // decides.
        if (queueName != nullptr && name == queueName && state != nullptr && accepting != nullptr) {
            known = true;
            found.name = queueName;
            // The same precedence as in ReadinessOf, so that both routes judge a queue alike.
            found.readiness = !ippGetBoolean(accepting, 0)                    ? PrinterReadiness::Rejecting
                              : ippGetInteger(state, 0) == IPP_PSTATE_STOPPED ? PrinterReadiness::Stopped
                                                                              : PrinterReadiness::Ready;
        }
    }
    ippDelete(response);
    return known;
}

}  // namespace

// The destination returned may not be the one asked for: for "laser" where the queue is called
// "Laser", both lookups are turned down and the default answers. An empty name and the built-in
// printer's go straight to the default. Callers must therefore go by the returned name.
CupsDestination FindCupsDestination(const std::string& printerName) {
    cups_dest_t* dest = nullptr;
    if (!printerName.empty() && printerName != kBuiltinPdfPrinter) {
        if (CupsDestination found; AskQueue(printerName, found)) {
            return found;
        }
        dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, printerName.c_str(), nullptr);
        // CUPS finds a queue whatever the letter case of the name; "name/instance" finds the queue too.
        if (dest != nullptr && (dest->instance != nullptr || printerName != dest->name)) {
            cupsFreeDests(1, dest);
            // Null sends the search on to the default and keeps the freed destination from being
            // used.
            dest = nullptr;
        }
    }
    if (dest == nullptr) {
        dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    }
    CupsDestination found;
    if (dest == nullptr) {
        // No default, or no scheduler: only a connection tells the two apart.
        if (!SchedulerReachable()) {
            found.readiness = PrinterReadiness::SchedulerDown;
        }
        return found;
    }
    found.name = dest->name;
    found.readiness = ReadinessOf(*dest);
    cupsFreeDests(1, dest);
    return found;
}

// For a name CUPS does not know, this is the readiness of the default destination.
PrinterReadiness CupsPrinterReadiness(const std::string& printerName) {
    return FindCupsDestination(printerName).readiness;
}
