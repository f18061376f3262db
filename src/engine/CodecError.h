#pragma once

namespace hl {

// Why a request could not be built. Nothing is ever cut to fit: a value that does not fit its
// wire form is refused, so no request goes out with silently damaged content.
enum class CodecError {
    None,
    FieldTooLong,          // data longer than a field's 65,535 bytes
    PathComponentTooLong,  // a path level longer than its 255-byte length byte
    TooManyFields,         // more than 65,535 fields
    TooLarge,              // a body beyond the 32-bit total size
};

const char* CodecErrorText(CodecError error);

}  // namespace hl
