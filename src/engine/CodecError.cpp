#include "engine/CodecError.h"

namespace hl {

const char* CodecErrorText(CodecError error)
{
    switch (error) {
        case CodecError::None:
            return "no error";
        case CodecError::FieldTooLong:
            return "a field is longer than 65535 bytes";
        case CodecError::PathComponentTooLong:
            return "a path level is longer than 255 bytes";
        case CodecError::TooManyFields:
            return "more than 65535 fields";
        case CodecError::TooLarge:
            return "the transaction is too large";
    }
    return "unknown error";
}

}  // namespace hl
