#include "zemra/data/data.h"

#include "zemra/core/zemra_exception.h"

namespace zemra {
namespace {

bool Reaches(const Data *from, const Data *target) {
    for (const Data *d = from; d; d = d->Next())
        if (d == target) return true;
    return false;
}

} // namespace

void Data::Link(Data *otherData) {
    if (!otherData) throw ZemraException("Data.Link: the record to link is null");
    Data *last = this;
    while (last->_next) last = last->_next;
    // When the other chain already runs into this one, linking would make a loop that every later
    // walk of the chain never leaves.
    if (Reaches(otherData, last)) throw ZemraException("Data.Link: the record is already in this chain");
    last->_next = otherData;
    otherData->OnLink(this);
}

void Data::Unlink(Data *otherData) {
    if (!otherData) return;
    for (Data *d = this; d; d = d->_next) {
        if (d->_next == otherData) {
            d->_next = otherData->_next;
            otherData->OnUnlink(this);
            return;
        }
    }
}

} // namespace zemra
