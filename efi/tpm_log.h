// The firmware's log of TPM measurements, which only boot services can reach.
#pragma once

#include "efi/uefi/tcg2.h"

// Installs a copy of the log for the kernel, if there is a sound one. Never stops the boot.
void preserve_tpm_event_log();

// The length in bytes of an event of the TCG 2 log that starts with `header`; 0 if the header is
// not valid or the event does not agree with it.
uint32_t tpm2_event_length(const TCG_PCR_EVENT2& event, const TCG_PCR_EVENT& header);
