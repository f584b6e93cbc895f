// The moment a document is delivered. Each output calls DeliveryNotice::Delivered() as soon as a CUPS
// printer has taken a document or the built-in printer has written it, and job processing, listening for
// the length of one job, records the delivery beside the queued file (queue/delivery_record.h) before
// anything else can happen to the job. Listeners nest; all of it runs on the thread that prints.
#pragma once

#include <functional>

class DeliveryNotice {
  public:
    // Listens until destroyed; an outer listener hears again once this one is gone.
    explicit DeliveryNotice(std::function<void()> listener);
    ~DeliveryNotice();
    DeliveryNotice(const DeliveryNotice&) = delete;
    DeliveryNotice& operator=(const DeliveryNotice&) = delete;

    // Tells the listener, if there is one, that a document was delivered.
    static void Delivered();

  private:
    std::function<void()> listener_;
    DeliveryNotice* outer_;
};
