// The TPM's protocol and the events of its log. Events follow one another without padding, so their
// structures are packed and may lie at any address.
#pragma once

#include "efi/uefi/base.h"

enum EFI_TCG2_EVENT_LOG_FORMAT : UINT32 {
    EFI_TCG2_EVENT_LOG_FORMAT_TCG_1_2 = 1,
    EFI_TCG2_EVENT_LOG_FORMAT_TCG_2 = 2,
};

inline constexpr EFI_GUID EFI_TCG2_PROTOCOL_GUID =
    make_guid("607F766C-7455-42BE-930B-E4D76DB2720F");

struct EFI_TCG2_PROTOCOL {
    static constexpr const EFI_GUID& guid = EFI_TCG2_PROTOCOL_GUID;

    unused_pointer GetCapability;
    EFI_STATUS (*GetEventLog)(EFI_TCG2_PROTOCOL* This, EFI_TCG2_EVENT_LOG_FORMAT EventLogFormat,
                              EFI_PHYSICAL_ADDRESS* EventLogLocation,
                              EFI_PHYSICAL_ADDRESS* EventLogLastEntry, BOOLEAN* EventLogTruncated);
};
UEFI_ASSERT_OFFSET(EFI_TCG2_PROTOCOL, GetEventLog, 4);

inline constexpr UINT32 EV_NO_ACTION = 3;

// An event of a TCG 1.2 log, and the first one of a TCG 2 log. EventSize bytes follow.
struct [[gnu::packed]] TCG_PCR_EVENT {
    UINT32 PCRIndex;
    UINT32 EventType;
    std::array<UINT8, 20> Digest;
    UINT32 EventSize;
};
static_assert(sizeof(TCG_PCR_EVENT) == 32);

// The data of that first event. numberOfAlgorithms of the next structure follow.
struct [[gnu::packed]] TCG_EfiSpecIDEventStruct {
    std::array<char, 16> signature;
    UINT32 platformClass;
    UINT8 specVersionMinor, specVersionMajor, specErrata, uintnSize;
    UINT32 numberOfAlgorithms;
};
static_assert(sizeof(TCG_EfiSpecIDEventStruct) == 28);

struct [[gnu::packed]] TCG_EfiSpecIdEventAlgorithmSize {
    UINT16 algorithmId;
    UINT16 digestSize;
};

// Every later event of a TCG 2 log. `count` digests follow, each behind its 16-bit algorithm ID,
// then a 32-bit EventSize and that many bytes.
struct [[gnu::packed]] TCG_PCR_EVENT2 {
    UINT32 PCRIndex;
    UINT32 EventType;
    UINT32 count;
};

inline constexpr EFI_GUID EFI_TCG2_FINAL_EVENTS_TABLE_GUID =
    make_guid("1E2ED096-30E2-4254-BD89-863BBEF82325");

// NumberOfEvents of TCG_PCR_EVENT2 follow.
struct EFI_TCG2_FINAL_EVENTS_TABLE {
    UINT64 Version;
    UINT64 NumberOfEvents;
};
