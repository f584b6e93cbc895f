// The Chromium command line of the server's web engine: no background networking, component updates or
// sync, and Chromium's sandbox on unless the process runs as root (Chromium refuses that) or the kernel
// offers no unprivileged user namespaces. See doc/printing.md.
#pragma once

#include <string>

struct SandboxFacts {
    bool root = false;                // the effective user is root
    bool userNamespaces = true;       // an unprivileged process may make a user namespace
    bool sandboxSwitchedOff = false;  // QTWEBENGINE_DISABLE_SANDBOX is set by the administrator
};

// What this process and its kernel allow, read from the effective user and /proc/sys.
SandboxFacts ReadSandboxFacts();

// `existing` (the administrator's QTWEBENGINE_CHROMIUM_FLAGS) with the server's flags added, each once.
std::string ChromiumFlags(const std::string& existing, const SandboxFacts& facts);

// Sets QTWEBENGINE_CHROMIUM_FLAGS for this process and quiets the engine's start-up report. Call before the
// first web engine object is made.
void ApplyChromiumFlags();
