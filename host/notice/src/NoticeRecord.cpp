#include "NoticeRecord.h"

#include <shlwapi.h>
#include <xmllite.h>

#include "base/ComPtr.h"
#include "base/Text.h"

namespace mvsoap {
namespace {

std::wstring LocalName(IXmlReader* reader) {
    const wchar_t* name = nullptr;
    if (FAILED(reader->GetLocalName(&name, nullptr)) || !name) return {};
    return name;
}

// Attribute values of the element the reader stands on, by name (case ignored).
std::string Attribute(IXmlReader* reader, const wchar_t* wanted) {
    std::string value;
    for (HRESULT hr = reader->MoveToFirstAttribute(); hr == S_OK; hr = reader->MoveToNextAttribute()) {
        const wchar_t* text = nullptr;
        if (::lstrcmpiW(LocalName(reader).c_str(), wanted) == 0 && SUCCEEDED(reader->GetValue(&text, nullptr)) && text)
            value = base::ToAnsi(text);
    }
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
    if (body.empty() || body.size() > kMaxNoticeBody) return false;
    base::ComPtr<IStream> stream =
        base::ComPtr<IStream>::Attach(::SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()),
                                                          static_cast<UINT>(body.size())));
    base::ComPtr<IXmlReader> reader;
    if (!stream || FAILED(::CreateXmlReader(__uuidof(IXmlReader), reader.put_void(), nullptr))) return false;
    reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
    if (FAILED(reader->SetInput(stream.get()))) return false;

    std::vector<GET_NOTICE> found;
    GET_NOTICE* current = nullptr;
    UINT noticeDepth = 0;
    int field = -1;
    XmlNodeType type;
    HRESULT hr;
    while ((hr = reader->Read(&type)) == S_OK) {
        UINT depth = 0;
        reader->GetDepth(&depth);
        if (type == XmlNodeType_Element) {
            const std::wstring name = LocalName(reader.get());
            const bool empty = reader->IsEmptyElement();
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
                if (empty) field = -1;
            }
        } else if (type == XmlNodeType_EndElement) {
            if (current && depth == noticeDepth) current = nullptr;
            field = -1;
        } else if ((type == XmlNodeType_Text || type == XmlNodeType_CDATA || type == XmlNodeType_Whitespace) && current &&
                   field >= 0) {
            const wchar_t* text = nullptr;
            if (SUCCEEDED(reader->GetValue(&text, nullptr)) && text) (*current)[field] += base::ToAnsi(text);
        }
    }
    if (FAILED(hr)) return false;
    records = std::move(found);
    return true;
}

}  // namespace mvsoap
