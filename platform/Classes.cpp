/*
 * Ties component lifetimes into a tree: construction registers a component with its owner, and
 * destruction deletes what it owns, then leaves the owner's list.
 */
#include "platform/Classes.h"

#include <algorithm>

TComponent::TComponent(TComponent* owner) : OwnerRef(owner)
{
    if (OwnerRef)
        OwnerRef->Owned.push_back(this);
}

TComponent::~TComponent()
{
    while (!Owned.empty()) {
        TComponent* child = Owned.back();
        Owned.pop_back();
        // With no owner, the child's destructor skips Remove; it is already off the list.
        child->OwnerRef = nullptr;
        delete child;
    }
    if (OwnerRef)
        OwnerRef->Remove(this);
}

TComponent* TComponent::FindComponent(const std::string& name) const
{
    for (TComponent* c : Owned)
        if (c->NameValue == name)
            return c;
    return nullptr;
}

void TComponent::Remove(TComponent* child)
{
    Owned.erase(std::remove(Owned.begin(), Owned.end(), child), Owned.end());
}
