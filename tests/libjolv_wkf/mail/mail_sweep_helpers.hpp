// Helpers of the mail failure sweeps: a recipient function run on fresh lists.
#pragma once
#include "jolv_mail.hpp"

namespace sweeptest {

// Runs a recipient function on fresh lists and frees them.
template <class Call> int into_lists(Call call) {
    RecipientList addresses{};
    RecipientTagList tags{};
    int status = JOLV_create_recipient_lists(&addresses, &tags);
    if (status == 0) status = call(&addresses, &tags);
    JOLV_free_recipient_lists(&addresses, &tags);
    return status;
}

constexpr char kAdditionsCarryOn[] = "an address that cannot be copied or listed is logged and not added (0)";

}  // namespace sweeptest
