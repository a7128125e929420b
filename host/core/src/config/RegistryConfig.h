#pragma once
// CConfig kept in the registry: HKCU\Software\Orvanta\Mavrin\Config holds the named settings,
// HKCU\Software\Orvanta\Mavrin\Window\<name> each window's rectangle and visibility.
#include "roDivuzi.h"

namespace rodivuzi {

class RegistryConfig : public CConfig {
public:
    static RegistryConfig& Instance();

    BOOL GetWindowPos(const char* windowName, RECT* rect) override;
    void SetWindowPos(const char* windowName, const RECT& rect) override;
    BOOL IsWindowVisible(const char* windowName) override;
    void SetWindowVisible(const char* windowName, BOOL visible) override;
    RECT GetDefaultWindowPos(const char* windowName, SIZE size) override;
    int GetInt(const char* name, int defaultValue = 0) override;
    void SetInt(const char* name, int value) override;
    std::string GetString(const char* name, const char* defaultValue = "") override;
    void SetString(const char* name, const char* value) override;

    // Deletes every stored setting and window record.
    void Reset();

private:
    RegistryConfig() = default;
};

}  // namespace rodivuzi
