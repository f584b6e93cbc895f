/*
 * Live notices form a stack linked through outer_, so they must be destroyed in the reverse order
 * of their construction.
 */
#include "engines/job/delivery_notice.h"

#include <utility>

namespace {

DeliveryNotice* listening = nullptr;

}  // namespace

DeliveryNotice::DeliveryNotice(std::function<void()> listener)
    : listener_(std::move(listener)), outer_(listening) {
    listening = this;
}

DeliveryNotice::~DeliveryNotice() {
    listening = outer_;
}

void DeliveryNotice::Delivered() {
    if (listening != nullptr && listening->listener_) {
        listening->listener_();
    }
}
