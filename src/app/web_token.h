// The web console's action token: a random secret in the program folder's `web-token`, made at the first
// start with mode 0640 and the program folder's group, so that the server's account and the folder's group
// (the administrators) can read it and nobody else. Every action of the web console must present it.
#pragma once

#include <string>

// Reads the token, making the file first when there is none. Empty, with `problem` set, when it can be
// neither read nor made.
std::string WebToken(const std::string& programFolder, std::string& problem);

// Compares in a time that does not depend on where the two differ.
bool SameToken(const std::string& given, const std::string& token);
