#include "store/HIconSet.h"

namespace {

// The chooser hears of icons in groups this large, so a big set costs few messages.
constexpr size_t kGatherGroup = 32;
constexpr uint32_t kLastNumber = 65535;

}  // namespace

HIconSet::Form HIconSet::Open(const std::string& path, bool preload)
{
    Close();
    auto resources = std::make_unique<IconResources>(path);
    if (resources->Init(preload)) {
        m_resources = std::move(resources);
        return m_form = Form::Resources;
    }
    auto data = std::make_unique<HLDat>(path);
    if (!data->Init()) return m_form;
    if (preload) data->Preload();
    m_data = std::move(data);
    return m_form = Form::DataFile;
}

HIconSet::Form HIconSet::OpenBytes(std::vector<uint8_t> bytes, bool preload)
{
    Close();
    auto resources = std::make_unique<IconResources>("");
    if (resources->InitFromBytes(bytes, preload)) {
        m_resources = std::move(resources);
        return m_form = Form::Resources;
    }
    auto data = std::make_unique<HLDat>("");
    if (!data->InitFromBytes(std::move(bytes))) return m_form;
    if (preload) data->Preload();
    m_data = std::move(data);
    return m_form = Form::DataFile;
}

void HIconSet::Close()
{
    m_resources.reset();
    m_data.reset();
    m_form = Form::None;
}

std::optional<IconImage> HIconSet::GetIcon(int number)
{
    if (number < 0 || number > 0xFFFF) return std::nullopt;
    if (m_resources) return m_resources->GetIcon(number);
    if (m_data) return m_data->GetIcon(uint16_t(number));
    return std::nullopt;
}

void HIconSet::Reload(bool preload)
{
    if (m_resources) m_resources->Reopen(preload);
    if (m_data) {
        m_data->Reset();
        if (preload) m_data->Preload();
    }
}

void HIconSet::ResetDecoded()
{
    if (m_data) m_data->Reset();
}

void HIconSet::Gather(const std::atomic<bool>& stop,
                      const std::function<void(int32_t total)>& onTotal,
                      const std::function<void(const std::vector<int16_t>& numbers)>& onIcons)
{
    std::vector<int16_t> group;
    auto add = [&](int32_t number) {
        group.push_back(int16_t(number));
        if (group.size() < kGatherGroup) return;
        onIcons(group);
        group.clear();
    };
    if (m_data) {
        const auto total = int32_t(m_data->CountIcons());
        onTotal(total);
        int32_t found = 0;
        for (uint32_t n = 0; n <= kLastNumber && found < total && !stop; ++n) {
            // Decoding here means only icons that can be drawn are offered.
            if (!m_data->get_icon(uint16_t(n))) continue;
            add(int32_t(n));
            ++found;
        }
    } else if (m_resources) {
        const int32_t total = m_resources->NumIcons();
        onTotal(total);
        for (int32_t index = 0; index < total && !stop; ++index) {
            const auto id = m_resources->RawIdAt(size_t(index));
            if (!id) break;
            add(*id);
        }
    }
    if (!group.empty() && !stop) onIcons(group);
}
