#pragma once

#include "store/HLDat.h"
#include "store/IconResources.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The user icon set, in whichever of its two forms the file is: a resource file with a
// "numicons" resource, else an AWRZ container. A file of neither form is no icon set, and every
// lookup gives nothing. Any thread may ask; each reader takes its own lock.
class HIconSet {
public:
    enum class Form { None, Resources, DataFile };

    HIconSet() = default;
    HIconSet(const HIconSet&) = delete;
    HIconSet& operator=(const HIconSet&) = delete;

    // Opens the file at path (the resource form preloads every picture's bytes when asked;
    // the AWRZ form decodes every picture then).
    Form Open(const std::string& path, bool preload);
    // The same over bytes in memory.
    Form OpenBytes(std::vector<uint8_t> bytes, bool preload);
    void Close();

    Form GetForm() const { return m_form; }
    bool IsDataFile() const { return m_form == Form::DataFile; }

    // The picture of an icon number with each form's fallback to icon 128, or nullopt.
    std::optional<IconImage> GetIcon(int number);
    // What the preferences' icon chooser leaves behind is given back: the AWRZ form drops its
    // decoded pictures, the resource form closes the file and opens it again; each preloads
    // again when preload (the setting now) asks for it.
    void Reload(bool preload);
    // Drops the AWRZ form's decoded pictures (a new connection begins); the resource form keeps
    // nothing decoded.
    void ResetDecoded();

    // Lists every icon of the set, in the order the chooser shows them: first the total, then
    // the numbers in groups. Stops early when stop becomes true. The AWRZ form asks numbers 0 to
    // 65535 and lists those that decode, until the total is reached; the resource form lists the
    // ids of its raw resources in file order, up to "numicons", until one is missing.
    void Gather(const std::atomic<bool>& stop, const std::function<void(int32_t total)>& onTotal,
                const std::function<void(const std::vector<int16_t>& numbers)>& onIcons);

private:
    Form m_form = Form::None;
    std::unique_ptr<IconResources> m_resources;
    std::unique_ptr<HLDat> m_data;
};
