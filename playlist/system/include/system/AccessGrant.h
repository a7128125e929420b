#pragma once
// Adds one access entry for a trustee to the access list of a file or registry key, so that
// saved playlists stay writable by every account. The security functions are looked up at
// run time (their UTF-16 forms: a file's name need not fit the code page); without them every
// grant returns 0. The entry never carries the rights to delete
// the object, change its access list or take it over: those stay with the owner.
#include <windows.h>
#include <aclapi.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/Handles.h"

class CAccessGrant {
public:
    CAccessGrant() = default;
    ~CAccessGrant() { Release(); }
    CAccessGrant(const CAccessGrant&) = delete;
    CAccessGrant& operator=(const CAccessGrant&) = delete;

    // Rights no grant hands out: with them any account could take the object over.
    static constexpr DWORD kTakeoverRights = DELETE | WRITE_DAC | WRITE_OWNER;
    static constexpr DWORD kFileReadWrite = FILE_GENERIC_READ | FILE_GENERIC_WRITE;
    static constexpr DWORD kKeyReadWrite = KEY_READ | KEY_WRITE;

    // trustee: "everyone", "admin", "user" or "guest" (any other text means everyone). The
    // all-access mask (0xF003F) asks for reading and writing: kFileReadWrite on a file,
    // kKeyReadWrite on a key.
    int Init(std::string_view trustee, DWORD accessMask, DWORD inheritance);
    void Release();
    int GrantFile(std::string_view path);
    int GrantFile(std::wstring_view path);
    int GrantRegistryKey(HKEY root, std::string_view keyPath);
    int Apply(std::string_view objectName, std::string_view sidText, SE_OBJECT_TYPE objectType, DWORD accessMask,
              DWORD inheritance);

    // What a grant of `mask` on an object of `type` gives: the all-access mask read as reading
    // and writing, and never the takeover rights.
    static DWORD GrantedRights(SE_OBJECT_TYPE type, DWORD mask);
    // "S-1-1-0" and the like for a trustee name, compared ignoring case.
    static const char* SidTextOf(std::string_view trustee);
    // The name the named-security functions take for a key below a root, such as "CURRENT_USER\...".
    static std::string RegistryObjectName(HKEY root, std::string_view keyPath);
    // Reads "S-1-<authority>-<sub>-<sub>..."; at most 8 sub-authorities are used.
    static bool ParseSidText(std::string_view text, SID_IDENTIFIER_AUTHORITY& authority,
                             std::vector<DWORD>& subAuthorities);

private:
    using SetEntriesInAclFn = DWORD(WINAPI*)(ULONG, PEXPLICIT_ACCESS_W, PACL, PACL*);
    using SetNamedSecurityInfoFn = DWORD(WINAPI*)(LPWSTR, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID, PSID, PACL,
                                                  PACL);
    using GetNamedSecurityInfoFn = DWORD(WINAPI*)(LPCWSTR, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID*, PSID*,
                                                  PACL*, PACL*, PSECURITY_DESCRIPTOR*);

    int ApplyWide(std::wstring_view objectName, std::string_view sidText, SE_OBJECT_TYPE objectType,
                  DWORD accessMask, DWORD inheritance);
    int ApplyEntry(std::wstring name, std::string_view sidText, SE_OBJECT_TYPE objectType, DWORD accessMask,
                   DWORD inheritance);
    bool IsReady() const { return setEntriesInAcl_ && setNamedSecurityInfo_ && getNamedSecurityInfo_; }

    std::string trustee_;
    DWORD accessMask_ = 0xF003F;
    DWORD inheritance_ = 3;
    base::UniqueModule library_;
    SetEntriesInAclFn setEntriesInAcl_ = nullptr;
    SetNamedSecurityInfoFn setNamedSecurityInfo_ = nullptr;
    GetNamedSecurityInfoFn getNamedSecurityInfo_ = nullptr;
};
