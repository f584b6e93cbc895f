// Typed values under backslash-separated keys, standing in for the Windows registry. Each hive is one
// INI file written through QSettings; the file layout is described in doc/registry.md.
#pragma once

#include "platform/registry_error.h"

#include <memory>
#include <string>

class QSettings;

class Registry {
  public:
    enum class Hive { LocalMachine, CurrentUser };

    // `filePath`: the INI file of the hive. It need not exist; it and its folder are made on first write.
    explicit Registry(const std::string& filePath);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // LocalMachine: programFolder + "kelvane-machine.ini". CurrentUser: the user's configuration folder
    // (XDG_CONFIG_HOME, else ~/.config) + "/kelvane/kelvane-user.ini".
    static std::string DefaultPath(Hive hive, const std::string& programFolder);

    // Makes `key` (like "\\SOFTWARE\\TARNWICK\\DavodavOvi"; leading and trailing backslashes do not
    // matter) the current key. Without `canCreate` it fails when the key holds no value and no subkey: a
    // key exists in the file only through what it holds. Rereads the file, so that changes written by
    // another process are seen. On failure there is no current key.
    bool OpenKey(const std::string& key, bool canCreate);
    void CloseKey();
    bool HasCurrentKey() const { return open_; }

    // All of these work on the current key and throw RegistryError when there is none.
    bool ValueExists(const std::string& name) const;
    // Throws RegistryError when the value is absent or not an integer.
    int ReadInteger(const std::string& name) const;
    // An absent value reads as ""; throws RegistryError when the value is an integer.
    std::string ReadString(const std::string& name) const;
    // Write and sync at once (QSettings replaces the file by rename); throw RegistryError when the file
    // cannot be written.
    void WriteInteger(const std::string& name, int value);
    void WriteString(const std::string& name, const std::string& value);

  private:
    std::string ValuePath(const std::string& name) const;
    void Write(const std::string& name, const std::string& stored);

    std::string filePath_;
    std::unique_ptr<QSettings> settings_;
    std::string group_;  // current key in QSettings form ("SOFTWARE/TARNWICK/DavodavOvi")
    bool open_ = false;
};
