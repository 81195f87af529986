#include "efi/tpm_log.h"

#include "efi/console.h"
#include "efi/firmware.h"
#include "efi/kernel_tables.h"
#include "lib/address.h"
#include "lib/bytes.h"

#include <cstring>
#include <optional>
#include <span>

namespace {

using algorithm_list = std::span<const TCG_EfiSpecIdEventAlgorithmSize>;

struct firmware_log {
    EFI_TCG2_EVENT_LOG_FORMAT format;
    uint32_t start;
    std::optional<uint32_t> last_entry;

    const TCG_PCR_EVENT& header() const { return *to_pointer<const TCG_PCR_EVENT>(start); }
};

template <class Next>
const Next* behind(const auto& structure)
{
    return reinterpret_cast<const Next*>(&structure + 1);
}

// Empty if `header` does not open a TCG 2 log.
algorithm_list algorithms_of(const TCG_PCR_EVENT& header)
{
    static constexpr char signature[] = "Spec ID Event03";

    const auto& id = *behind<TCG_EfiSpecIDEventStruct>(header);
    if (header.PCRIndex != 0 || header.EventType != EV_NO_ACTION ||
        header.Digest != decltype(header.Digest){} ||
        memcmp(id.signature.data(), signature, sizeof(signature)) != 0)
        return {};
    return {behind<TCG_EfiSpecIdEventAlgorithmSize>(id), id.numberOfAlgorithms};
}

std::optional<uint32_t> digest_size(algorithm_list algorithms, uint32_t algorithm_id)
{
    for (const auto& algorithm : algorithms) {
        if (algorithm.algorithmId == algorithm_id)
            return uint32_t{algorithm.digestSize};
    }
    return std::nullopt;
}

std::optional<firmware_log> get_event_log(EFI_TCG2_PROTOCOL* tcg2, EFI_TCG2_EVENT_LOG_FORMAT format)
{
    EFI_PHYSICAL_ADDRESS start = 0;
    EFI_PHYSICAL_ADDRESS last_entry = 0;
    BOOLEAN truncated;
    if (tcg2->GetEventLog(tcg2, format, &start, &last_entry, &truncated) != EFI_SUCCESS ||
        start == 0)
        return std::nullopt;

    firmware_log log{format, static_cast<uint32_t>(start), std::nullopt};
    if (last_entry != 0)
        log.last_entry = static_cast<uint32_t>(last_entry);
    return log;
}

// Nothing if the log's extent makes no sense.
std::optional<uint32_t> measure(const firmware_log& log)
{
    if (!log.last_entry)
        return 0;
    const uint32_t last = *log.last_entry;
    if (last < log.start)
        return std::nullopt;

    uint64_t size = last - log.start;
    if (log.format == EFI_TCG2_EVENT_LOG_FORMAT_TCG_2)
        size += tpm2_event_length(*to_pointer<TCG_PCR_EVENT2>(last), log.header());
    else
        size += sizeof(TCG_PCR_EVENT) + uint64_t{to_pointer<TCG_PCR_EVENT>(last)->EventSize};
    if (size + sizeof(tpm_event_log_record) > UINT32_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(size);
}

// What this table holds so far is in the log as well, so the kernel has to skip that much of it.
uint32_t measure_final_events(const TCG_PCR_EVENT& header)
{
    const auto* table =
        find_configuration_table<EFI_TCG2_FINAL_EVENTS_TABLE>(EFI_TCG2_FINAL_EVENTS_TABLE_GUID);
    if (table == nullptr)
        return 0;

    const uint32_t events = address_of(table + 1);
    uint32_t size = 0;
    for (auto left = static_cast<int32_t>(table->NumberOfEvents); left > 0; --left) {
        const uint32_t length =
            tpm2_event_length(*to_pointer<TCG_PCR_EVENT2>(events + size), header);
        if (length == 0 || length > UINT32_MAX - events - size)
            break;
        size += length;
    }
    return size;
}

} // namespace

uint32_t tpm2_event_length(const TCG_PCR_EVENT2& event, const TCG_PCR_EVENT& header)
{
    const algorithm_list algorithms = algorithms_of(header);
    if (algorithms.empty() || algorithms.size() != event.count)
        return 0;

    const auto* bytes = reinterpret_cast<const uint8_t*>(&event);
    uint32_t length = sizeof(event);
    for (size_t digest = 0; digest < algorithms.size(); ++digest) {
        const auto size = digest_size(algorithms, load_le16(bytes + length));
        if (!size)
            return 0;
        length += uint32_t{sizeof(UINT16)} + *size;
    }

    const uint32_t data_size = load_le32(bytes + length);
    length += sizeof(data_size);
    if ((event.EventType == 0 && data_size == 0) || data_size > UINT32_MAX - length)
        return 0;
    return length + data_size;
}

void preserve_tpm_event_log()
{
    EFI_TCG2_PROTOCOL* tcg2;
    if (locate_protocol(tcg2) != EFI_SUCCESS)
        return;
    auto log = get_event_log(tcg2, EFI_TCG2_EVENT_LOG_FORMAT_TCG_2);
    if (!log)
        log = get_event_log(tcg2, EFI_TCG2_EVENT_LOG_FORMAT_TCG_1_2);
    if (!log)
        return;
    const auto log_size = measure(*log);
    if (!log_size)
        return;

    const UINTN record_size = sizeof(tpm_event_log_record) + *log_size;
    pool_buffer<tpm_event_log_record> record;
    if (record.allocate(record_size) != EFI_SUCCESS) {
        log_error("Unable to allocate memory for event log\n");
        return;
    }
    memset(record.get(), 0, record_size);
    record->log_size = *log_size;
    if (log->format == EFI_TCG2_EVENT_LOG_FORMAT_TCG_2)
        record->final_events_size = measure_final_events(log->header());
    record->log_format = static_cast<uint8_t>(log->format);
    memcpy(record->log_data(), to_pointer(log->start), *log_size);
    install_configuration_table(tpm_event_log_table_guid, record);
}
