#pragma once
// XmlLite over a document from outside (a skin description, a notice), bounded whatever the
// document holds: a document over its size limit is refused before it is parsed, DTDs are
// refused, nesting is limited, and the reading stops with a failure once it stops moving on or
// has read more nodes than the document has bytes. Wine's reader, given a document cut off
// inside a node, reports the same node again for ever; a long unterminated comment, a NUL, or
// a document that ends at its declaration brings it down, so those are refused unread.
#include <windows.h>
#include <xmllite.h>

#include <string_view>

#include "base/ComPtr.h"

namespace base {

struct XmlLimits {
    size_t maxBytes = 0;  // larger documents are not parsed
    UINT maxDepth = 0;    // element nesting
};

class BoundedXmlReader {
public:
    // False when the document is empty or too large, or the reader cannot start.
    bool Open(std::string_view document, const XmlLimits& limits);
    // The next node; false at the document's end or when the reading failed (failed() tells).
    bool Read(XmlNodeType& type);
    bool failed() const { return failed_; }
    IXmlReader* get() const { return reader_.get(); }
    IXmlReader* operator->() const { return reader_.get(); }

private:
    bool Fail();

    ComPtr<IXmlReader> reader_;
    size_t readsLeft_ = 0;
    XmlNodeType lastType_ = XmlNodeType_None;
    UINT lastLine_ = 0;
    UINT lastPosition_ = 0;
    bool done_ = true;
    bool failed_ = false;
};

}  // namespace base
