#pragma once
// WMA/ASF files: the content description (title, author, copyright, description, rating) and
// the extended content description ("WM/..." attributes) of the header object; the duration
// from the file properties. Writing rebuilds the header object; the data and index objects
// after it are copied unchanged.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "TagFile.h"

namespace tags {

class AsfFile : public TagFile {
public:
    static bool HasSignature(ByteSpan head);

    bool Load(FileReader& file) override;
    std::wstring Get(int field) const override;
    bool Set(int field, const std::wstring& value) override;
    bool Write(FileReader& source, AtomicFile& out) override;

private:
    struct Object {
        Bytes guid;
        Bytes data;  // after the 24-byte object header
    };
    struct Attribute {
        std::wstring name;
        uint16_t type = 0;
        Bytes value;
    };
    // Attributes of the header extension's metadata objects: read when the extended content
    // description lacks a name, and dropped there for the names we write.
    void ParseExtension(ByteSpan data);
    static bool ParseMetadata(ByteSpan data, std::vector<Attribute>* out, const std::vector<std::wstring>* drop,
                              Bytes* kept);
    Bytes RebuiltExtension(const Bytes& data) const;
    void ParseStream(ByteSpan data);
    void ParseContent(ByteSpan data);
    void ParseExtended(ByteSpan data);
    std::wstring AttributeText(const std::wstring& name) const;
    void SetAttribute(const std::wstring& name, const wchar_t* alias, const std::wstring& value);
    Bytes ContentObject() const;
    Bytes ExtendedObject() const;

    std::vector<Object> objects_;
    uint16_t header_reserved_ = 0x0201;
    uint64_t header_size_ = 0;
    std::array<std::wstring, 5> content_;  // title, author, copyright, description, rating
    std::vector<Attribute> attributes_;
    std::vector<Attribute> metadata_;     // from the header extension
    std::vector<std::wstring> written_;   // attribute names set since loading
    bool have_content_ = false, have_extended_ = false;
};

}  // namespace tags
