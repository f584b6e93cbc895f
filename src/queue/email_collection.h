// Runs the e-mail step of one setting inside a collection pass, with the controller's status bar, its
// folder monitor to queue the page and its job processing to print it at once.
#pragma once

#include <string>
#include <vector>

#include "settings/settings_ll_entry.h"

class Controller;

void CollectEMailFor(Controller& controller, SettingsLLEntry& setting,
                     std::vector<std::string>& pendingMoves);
