/*
 * One process-wide UniState, constructed at the first uniState() call.
 */
#include "unistate.h"

#include "dataset.h"

namespace kvl {

UniState::UniState() = default;
UniState::~UniState() = default;

UniState &uniState()
{
    static UniState state;
    return state;
}

} // namespace kvl
