/*
 * Puts one access entry for a trustee into an object's existing access list and writes the list
 * back. Init loads the security functions and has to succeed before any grant, as every grant
 * first checks that they are there. The grant methods turn the stored trustee into SID text, Apply
 * widens the object's name, ApplyWide turns exceptions into 0, and ApplyEntry reads the old list,
 * merges the entry and stores the result. The mask passes through GrantedRights in that last step,
 * so direct calls of Apply are masked like the others.
 */
#include "system/AccessGrant.h"

#include <cstdlib>

#include "base/Text.h"

namespace {

// Memory from AllocateAndInitializeSid has to go back through FreeSid, which is why the SID has a
// traits type of its own.
struct SidTraits {
    static PSID invalid() { return nullptr; }
    static bool valid(PSID sid) { return sid != nullptr; }
    static void close(PSID sid) { ::FreeSid(sid); }
};
using UniqueSid = base::UniqueResource<PSID, SidTraits>;

// Succeeds only when strtoull uses up the whole text and the value is within the limit, so "12a"
// fails. The first-character tests are needed because strtoull itself takes "+5" or a leading
// space. A number too large for 64 bits comes back as the largest value, which the limits used in
// this file refuse.
bool ParseUnsigned(std::string_view text, int base, unsigned long long limit, unsigned long long& value) {
    if (text.empty() || text.size() > 20) return false;
    std::string digits(text);
    char* end = nullptr;
    value = std::strtoull(digits.c_str(), &end, base);
    return end == digits.c_str() + digits.size() && value <= limit && digits[0] != '-' && digits[0] != '+' &&
           digits[0] != ' ';
}

}  // namespace

int CAccessGrant::Init(std::string_view trustee, DWORD accessMask, DWORD inheritance) {
    // Dropping the old pointers first means that a failed load leaves IsReady false, not true from
    // an earlier Init.
    Release();
    trustee_ = trustee;
    accessMask_ = accessMask;
    inheritance_ = inheritance;
    library_.reset(::LoadLibraryA("advapi32.dll"));
    if (!library_) return 0;
    setEntriesInAcl_ = reinterpret_cast<SetEntriesInAclFn>(::GetProcAddress(library_.get(), "SetEntriesInAclW"));
    setNamedSecurityInfo_ =
        reinterpret_cast<SetNamedSecurityInfoFn>(::GetProcAddress(library_.get(), "SetNamedSecurityInfoW"));
    getNamedSecurityInfo_ =
        reinterpret_cast<GetNamedSecurityInfoFn>(::GetProcAddress(library_.get(), "GetNamedSecurityInfoW"));
    return IsReady() ? 1 : 0;
}

void CAccessGrant::Release() {
    setEntriesInAcl_ = nullptr;
    setNamedSecurityInfo_ = nullptr;
    getNamedSecurityInfo_ = nullptr;
    library_.reset();
}

DWORD CAccessGrant::GrantedRights(SE_OBJECT_TYPE type, DWORD mask) {
    // Only this exact mask is translated, because its low bits are key rights and mean something
    // else on a file. On a key it becomes 0x2001F; any other mask keeps its bits apart from those
    // removed below.
    if (mask == KEY_ALL_ACCESS) mask = type == SE_FILE_OBJECT ? kFileReadWrite : kKeyReadWrite;
    mask &= ~kTakeoverRights;
    // A link inside the key would let every account point it elsewhere.
    if (type == SE_REGISTRY_KEY) mask &= ~static_cast<DWORD>(KEY_CREATE_LINK);
    return mask;
}

int CAccessGrant::GrantFile(std::string_view path) {
    if (!IsReady()) return 0;
    return Apply(path, SidTextOf(trustee_), SE_FILE_OBJECT, accessMask_, inheritance_);
}

int CAccessGrant::GrantFile(std::wstring_view path) {
    if (!IsReady()) return 0;
    return ApplyWide(path, SidTextOf(trustee_), SE_FILE_OBJECT, accessMask_, inheritance_);
}

int CAccessGrant::GrantRegistryKey(HKEY root, std::string_view keyPath) {
    if (!IsReady()) return 0;
    return Apply(RegistryObjectName(root, keyPath), SidTextOf(trustee_), SE_REGISTRY_KEY, accessMask_,
                 inheritance_);
}

const char* CAccessGrant::SidTextOf(std::string_view trustee) {
    if (base::EqualsNoCase(trustee, "admin")) return "S-1-5-32-544";
    if (base::EqualsNoCase(trustee, "user")) return "S-1-5-32-545";
    if (base::EqualsNoCase(trustee, "guest")) return "S-1-5-32-546";
    return "S-1-1-0";  // everyone, and any name we do not know
}

std::string CAccessGrant::RegistryObjectName(HKEY root, std::string_view keyPath) {
    // Any root other than the three tested below gets this prefix, so supporting another root
    // takes a new branch.
    const char* prefix = "CLASSES_ROOT";
    if (root == HKEY_CURRENT_USER)
        prefix = "CURRENT_USER";
    else if (root == HKEY_LOCAL_MACHINE)
        prefix = "MACHINE";
    else if (root == HKEY_USERS)
        prefix = "USERS";
    return std::string(prefix) + "\\" + std::string(keyPath);
}

// Splits the text at its dashes: "S-1-5-32-544" gives authority 5 and sub-authorities 32 and 544.
// Both outputs are reset first, but a false result may leave them partly filled, so they count
// only after true.
bool CAccessGrant::ParseSidText(std::string_view text, SID_IDENTIFIER_AUTHORITY& authority,
                                std::vector<DWORD>& subAuthorities) {
    authority = {};
    subAuthorities.clear();
    if (text.size() < 4 || (text[0] != 'S' && text[0] != 's') || text.substr(1, 3) != "-1-") return false;
    std::string_view rest = text.substr(4);
    size_t dash = rest.find('-');
    // At least one sub-authority is required, so "S-1-5" is refused.
    if (dash == std::string_view::npos) return false;
    std::string_view authorityText = rest.substr(0, dash);
    unsigned long long value = 0;
    if (authorityText.size() > 2 && authorityText[0] == '0' && (authorityText[1] == 'x' || authorityText[1] == 'X')) {
        std::string_view hex = authorityText.substr(2);
        // Two hex digits for each of the six authority bytes, most significant first.
        if (hex.size() != 12) return false;
        for (int i = 0; i < 6; ++i) {
            if (!ParseUnsigned(hex.substr(2 * i, 2), 16, 0xFF, value)) return false;
            authority.Value[i] = static_cast<BYTE>(value);
        }
    } else {
        if (!ParseUnsigned(authorityText, 10, 0xFFFFFFFFull, value)) return false;
        // The authority is stored with its highest byte first, so a decimal value fills the array
        // from the end: 5 lands in Value[5], and the first two bytes stay 0.
        for (int i = 0; i < 4; ++i) authority.Value[5 - i] = static_cast<BYTE>(value >> (8 * i));
    }
    rest.remove_prefix(dash + 1);
    for (;;) {
        size_t next = rest.find('-');
        // With no dash left, next is npos and substr takes the whole rest. A trailing dash leaves
        // an empty piece, which fails.
        if (!ParseUnsigned(rest.substr(0, next), 10, 0xFFFFFFFFull, value)) return false;
        // AllocateAndInitializeSid takes eight at most; later ones are still checked for form but
        // not kept.
        if (subAuthorities.size() < 8) subAuthorities.push_back(static_cast<DWORD>(value));
        if (next == std::string_view::npos) break;
        rest.remove_prefix(next + 1);
    }
    return true;
}

int CAccessGrant::Apply(std::string_view objectName, std::string_view sidText, SE_OBJECT_TYPE objectType,
                        DWORD accessMask, DWORD inheritance) {
    if (!IsReady() || objectName.empty()) return 0;
    // This handler covers the conversion to UTF-16, which runs before ApplyWide enters its own try
    // block.
    try {
        return ApplyWide(base::ToWide(objectName), sidText, objectType, accessMask, inheritance);
    } catch (...) {
        return 0;
    }
}

int CAccessGrant::ApplyWide(std::wstring_view objectName, std::string_view sidText, SE_OBJECT_TYPE objectType,
                            DWORD accessMask, DWORD inheritance) {
    if (!IsReady() || objectName.empty()) return 0;
    try {
        return ApplyEntry(std::wstring(objectName), sidText, objectType, accessMask, inheritance);
    } catch (...) {
        return 0;
    }
}

int CAccessGrant::ApplyEntry(std::wstring name, std::string_view sidText, SE_OBJECT_TYPE objectType,
                             DWORD accessMask, DWORD inheritance) {
    // Points into the descriptor's memory, so it is not freed by itself, and the descriptor must
    // outlive the merge below.
    PACL oldAcl = nullptr;
    base::UniqueLocal descriptor;
    if (getNamedSecurityInfo_(name.c_str(), objectType, DACL_SECURITY_INFORMATION, nullptr, nullptr, &oldAcl,
                              nullptr, reinterpret_cast<PSECURITY_DESCRIPTOR*>(descriptor.put())) != ERROR_SUCCESS)
        return 0;

    SID_IDENTIFIER_AUTHORITY authority;
    std::vector<DWORD> subs;
    if (!ParseSidText(sidText, authority, subs)) return 0;
    // Taken before the padding: for "S-1-5-32-544" the count is 2, and the six added zeros only
    // fill the call's fixed argument list.
    BYTE count = static_cast<BYTE>(subs.size());
    subs.resize(8, 0);
    UniqueSid sid;
    if (!::AllocateAndInitializeSid(&authority, count, subs[0], subs[1], subs[2], subs[3],
                                    subs[4], subs[5], subs[6], subs[7], sid.put()))
        return 0;

    EXPLICIT_ACCESS_W access = {};
    access.grfAccessPermissions = GrantedRights(objectType, accessMask);
    // SET_ACCESS replaces what the list already allows this trustee, where GRANT_ACCESS would add
    // to it, so a repeated grant does not pile up rights.
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = inheritance;
    access.Trustee.pMultipleTrustee = nullptr;
    access.Trustee.MultipleTrusteeOperation = NO_MULTIPLE_TRUSTEE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
    // With TRUSTEE_IS_SID this field carries the SID pointer and not a name, so the account names
    // of a localised system play no part.
    access.Trustee.ptstrName = static_cast<LPWSTR>(sid.get());

    base::UniqueLocal newAcl;
    if (setEntriesInAcl_(1, &access, oldAcl, reinterpret_cast<PACL*>(newAcl.put())) != ERROR_SUCCESS) return 0;
    // Only the access list is named in the flags, so owner and group stay as they are. The
    // function wants a writable string, which the by-value name supplies.
    if (setNamedSecurityInfo_(name.data(), objectType, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                              static_cast<PACL>(newAcl.get()), nullptr) != ERROR_SUCCESS)
        return 0;
    return 1;
}
