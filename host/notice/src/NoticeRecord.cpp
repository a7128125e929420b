/*
 * Walks the XML answer node by node and builds records from its Notice elements: attributes are
 * taken when an element opens, and child texts are added as they arrive. Two variables carry the
 * position, current for the open record and field for the child being read. The caller's vector
 * gets the records only when the whole body was read without a fault.
 */
#include "NoticeRecord.h"

#include "base/BoundedXml.h"
#include "base/Text.h"

namespace mvsoap {
namespace {

constexpr base::XmlLimits kNoticeLimits{kMaxNoticeBody, 16};
constexpr int kMaxAttributes = 64;

std::wstring LocalName(IXmlReader* reader) {
    const wchar_t* name = nullptr;
    if (FAILED(reader->GetLocalName(&name, nullptr)) || !name) return {};
    return name;
}

// Attribute values of the element the reader stands on, by name (case ignored).
std::string Attribute(IXmlReader* reader, const wchar_t* wanted) {
    // A match overwrites an earlier one, so of two names that differ only in case the later wins.
    // Attributes past the 64th are not looked at.
    std::string value;
    int count = 0;
    for (HRESULT hr = reader->MoveToFirstAttribute(); hr == S_OK && count < kMaxAttributes;
         hr = reader->MoveToNextAttribute(), ++count) {
        const wchar_t* text = nullptr;
        if (::lstrcmpiW(LocalName(reader).c_str(), wanted) == 0 && SUCCEEDED(reader->GetValue(&text, nullptr)) && text)
            value = base::ToAnsi(text);
    }
    // The loop leaves the reader on an attribute; this puts it back on the element for the calls
    // that follow.
    reader->MoveToElement();
    return value;
}

// The field an element's text goes into; -1 for elements the record does not hold.
int TextField(const std::wstring& element) {
    static const struct { const wchar_t* name; int field; } kFields[] = {
        {L"Text", kNoticeText}, {L"Link", kNoticeLink}, {L"Scroll", kNoticeScroll}, {L"Style", kNoticeStyle}};
    for (const auto& entry : kFields)
        if (::lstrcmpiW(entry.name, element.c_str()) == 0) return entry.field;
    return -1;
}

}  // namespace

bool ParseNoticeBody(const std::string& body, std::vector<GET_NOTICE>& records) {
    records.clear();
    base::BoundedXmlReader reader;
    if (!reader.Open(body, kNoticeLimits)) return false;

    std::vector<GET_NOTICE> found;
    GET_NOTICE* current = nullptr;
    UINT noticeDepth = 0;
    int field = -1;
    XmlNodeType type;
    while (reader.Read(type)) {
        UINT depth = 0;
        reader->GetDepth(&depth);
        if (type == XmlNodeType_Element) {
            const std::wstring name = LocalName(reader.get());
            const bool empty = reader->IsEmptyElement();
            // Testing current keeps a nested Notice from adding a record, which could move the
            // vector's storage and leave current dangling.
            if (!current && ::lstrcmpiW(name.c_str(), L"Notice") == 0) {
                found.emplace_back();
                GET_NOTICE& record = found.back();
                record[kNoticeId] = Attribute(reader.get(), L"id");
                record[kNoticeRule] = Attribute(reader.get(), L"rule");
                record[kNoticeUpdate] = Attribute(reader.get(), L"update");
                if (!empty) {
                    current = &record;
                    noticeDepth = depth;
                }
            } else if (current && depth == noticeDepth + 1) {
                field = TextField(name);
                if (field == kNoticeLink) (*current)[kNoticeLinkType] = Attribute(reader.get(), L"type");
                // An empty element has no end node to reset field, so without this the whitespace
                // after it would be added to its text.
                if (empty) field = -1;
            }
        } else if (type == XmlNodeType_EndElement) {
            if (current && depth == noticeDepth) current = nullptr;
            field = -1;
        } else if ((type == XmlNodeType_Text || type == XmlNodeType_CDATA || type == XmlNodeType_Whitespace) && current &&
                   field >= 0) {
            const wchar_t* text = nullptr;
            // Appended rather than assigned, since text and CDATA parts of one element arrive as
            // separate nodes.
            if (SUCCEEDED(reader->GetValue(&text, nullptr)) && text) (*current)[field] += base::ToAnsi(text);
        }
    }
    if (reader.failed()) return false;
    records = std::move(found);
    return true;
}

}  // namespace mvsoap
