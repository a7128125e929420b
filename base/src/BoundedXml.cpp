#include "base/BoundedXml.h"

#include <shlwapi.h>

namespace base {

bool BoundedXmlReader::Open(std::string_view document, const XmlLimits& limits) {
    reader_.reset();
    done_ = true;
    failed_ = true;
    if (document.empty() || document.size() > limits.maxBytes || document.size() > 0x7FFFFFFF) return false;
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
