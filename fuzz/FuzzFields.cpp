// The field walk must never read outside a received transaction, whatever its header and field
// lengths say, and what it delivers must build back into the same fields.
#include "engine/Field.h"
#include "engine/FieldList.h"
#include "engine/FieldReader.h"
#include "engine/PathField.h"
#include "engine/TransactionBuilder.h"
#include "engine/TransactionHeader.h"

#include <cstdlib>
#include <cstring>

namespace {
volatile uint64_t g_sink;  // keeps the reads from being optimised away
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> tx(data, size);
    const auto header = hl::TransactionHeader::Parse(tx);
    if (header) (void)header->BytesAfterFieldCount();
    (void)hl::FieldCountOf(tx);

    const hl::FieldList fields = hl::FieldList::FromTransaction(tx);
    const std::span<const uint8_t> body = hl::FieldBytesOf(tx);
    size_t walked = 0;
    uint64_t sum = 0;
    hl::ForEachField(body, [&](const hl::Field& f) {
        if (f.data.data() < body.data() ||
            f.data.data() + f.data.size() > body.data() + body.size())
            abort();
        sum += f.Integer() + f.Text().size();
        (void)hl::DecodePathData(f.data);
        ++walked;
    });
    if (walked != fields.Size()) abort();
    for (const hl::Field& f : fields.Fields()) {
        if (fields.Find(f.id) == nullptr) abort();
        (void)fields.Integer(f.id);
    }

    // The count-limited walk of the news lists stops no later than the full walk.
    hl::FieldReader limited(body, hl::FieldCountOf(tx));
    size_t counted = 0;
    while (limited.Next()) ++counted;
    if (counted > walked) abort();

    // Rebuild the delivered fields and walk them again: the same ids and data come back.
    if (fields.Size() > 0xFFFF) return 0;
    hl::TransactionBuilder builder(header ? header->typeWord : 0, header ? header->id : 0);
    for (const hl::Field& f : fields.Fields()) builder.AddBytes(f.id, f.data);
    const auto rebuilt = builder.Build();
    if (!rebuilt) abort();
    const hl::FieldList again = hl::FieldList::FromTransaction(*rebuilt);
    // A trailing empty field is not delivered by the walk, so it may be lost once more.
    size_t expect = fields.Size();
    if (expect > 0 && fields.Fields().back().data.empty()) --expect;
    if (again.Size() < expect || again.Size() > fields.Size()) abort();
    for (size_t i = 0; i < expect; ++i) {
        const hl::Field& a = fields.Fields()[i];
        const hl::Field& b = again.Fields()[i];
        if (a.id != b.id || a.data.size() != b.data.size() ||
            (a.data.size() && std::memcmp(a.data.data(), b.data.data(), a.data.size()) != 0))
            abort();
    }
    g_sink = sum;
    return 0;
}
