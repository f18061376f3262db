/*
 * Packs samples into a WAV image in memory and puts finished bytes on disk through a temporary
 * file. The two steps are independent: the writer takes any bytes, and the encoder does no I/O.
 */
#include "WavFile.h"

#include <fstream>
#include <system_error>

namespace {

void Put16(std::string& out, uint16_t v)
{
    // Low byte first, whatever the byte order of the host.
    out += char(v & 0xFF);
    out += char(v >> 8);
}

void Put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string EncodeWav(const std::vector<int16_t>& samples, int sampleRate)
{
    const uint32_t dataSize = uint32_t(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataSize);
    out += "RIFF";
    // This size leaves out the 8 bytes of the tag and itself: 100 samples give 200 data bytes, 236
    // here and a 244-byte file.
    Put32(out, 36 + dataSize);
    out += "WAVE";
    out += "fmt ";
    Put32(out, 16);  // size of the format block
    Put16(out, 1);   // PCM
    Put16(out, 1);   // mono
    Put32(out, uint32_t(sampleRate));
    Put32(out, uint32_t(sampleRate) * 2);  // bytes per second
    Put16(out, 2);                         // bytes per frame
    Put16(out, 16);                        // bits per sample
    out += "data";
    Put32(out, dataSize);
    for (int16_t s : samples) Put16(out, uint16_t(s));
    return out;
}

bool WriteFileAtomically(const std::filesystem::path& path, const std::string& bytes,
                         std::string* error)
{
    std::filesystem::path temp = path;
    temp += ".part";
    {
        std::ofstream file(temp, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), std::streamsize(bytes.size()));
        // Closing flushes the buffer, so the check below also catches late write errors.
        file.close();
        if (!file) {
            if (error) *error = "cannot write " + temp.string();
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        if (error) *error = "cannot rename " + temp.string() + ": " + ec.message();
        // Reusing ec is fine here because its message has already been copied.
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}
