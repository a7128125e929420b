#include "base/BoundedXml.h"

#include <shlwapi.h>

namespace base {
namespace {

// What Wine's reader is known to abort on (an assertion, which ends the process): a NUL
// character anywhere, and a document that ends inside or right after a declaration at its
// start. Neither is a well-formed document, so nothing is lost by refusing them first. Only
// 8-bit documents (UTF-8 or a declared code page) and UTF-16 with its byte-order mark are
// looked at; anything else is refused.
bool SafeToParse(std::string_view document) {
    size_t at = 0, width = 1;
    bool bigEndian = false;
    auto startsWith = [&](std::string_view prefix) { return document.substr(0, prefix.size()) == prefix; };
    if (startsWith("\xEF\xBB\xBF")) {
        at = 3;
    } else if (startsWith("\xFF\xFE") || startsWith("\xFE\xFF")) {
        at = 2;
        width = 2;
        bigEndian = document[0] == '\xFE';
    }
    if ((document.size() - at) % width) return false;
    const size_t count = (document.size() - at) / width;
    auto unit = [&](size_t i) -> unsigned {
        const auto byte = [&](size_t k) { return static_cast<unsigned char>(document[at + i * width + k]); };
        return width == 1 ? byte(0) : bigEndian ? (byte(0) << 8 | byte(1)) : (byte(1) << 8 | byte(0));
    };
    if (count < 4) return false;  // "<a/>" is the shortest document
    for (size_t i = 0; i < count; ++i)
        if (unit(i) == 0) return false;
    if (unit(0) == '<' && unit(1) == '?') {
        size_t end = 2;
        while (end + 1 < count && !(unit(end) == '?' && unit(end + 1) == '>')) ++end;
        if (end + 2 >= count) return false;  // the declaration never ends, or nothing follows it
    }
    return true;
}

}  // namespace

bool BoundedXmlReader::Open(std::string_view document, const XmlLimits& limits) {
    reader_.reset();
    done_ = true;
    failed_ = true;
    if (document.size() > limits.maxBytes || document.size() > 0x7FFFFFFF || !SafeToParse(document)) return false;
    // The stream holds its own copy of the bytes.
    ComPtr<IStream> stream = ComPtr<IStream>::Attach(
        ::SHCreateMemStream(reinterpret_cast<const BYTE*>(document.data()), static_cast<UINT>(document.size())));
    if (!stream || FAILED(::CreateXmlReader(__uuidof(IXmlReader), reader_.put_void(), nullptr))) return false;
    if (FAILED(reader_->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit)) ||
        FAILED(reader_->SetProperty(XmlReaderProperty_MaxElementDepth, limits.maxDepth)) ||
        FAILED(reader_->SetInput(stream.get()))) {
        reader_.reset();
        return false;
    }
    // Every node takes at least one byte of the document, and the end is one more read.
    readsLeft_ = document.size() + 1;
    lastType_ = XmlNodeType_None;
    lastLine_ = lastPosition_ = 0;
    done_ = false;
    failed_ = false;
    return true;
}

bool BoundedXmlReader::Fail() {
    done_ = true;
    failed_ = true;
    return false;
}

bool BoundedXmlReader::Read(XmlNodeType& type) {
    type = XmlNodeType_None;
    if (done_) return false;
    if (readsLeft_ == 0) return Fail();
    --readsLeft_;
    const HRESULT hr = reader_->Read(&type);
    if (hr == S_FALSE) {
        done_ = true;
        return false;
    }
    if (hr != S_OK || type == XmlNodeType_None) return Fail();
    // Two nodes of one kind never start at the same place: the reader is stuck on a cut-off
    // document. (Wine places the white space after the declaration where the declaration is.)
    UINT line = 0, position = 0;
    if (SUCCEEDED(reader_->GetLineNumber(&line)) && SUCCEEDED(reader_->GetLinePosition(&position)) && line != 0) {
        if (type == lastType_ && line == lastLine_ && position == lastPosition_) return Fail();
        lastType_ = type;
        lastLine_ = line;
        lastPosition_ = position;
    }
    return true;
}

}  // namespace base
