#pragma once
#include <string>
#include <vector>

#include "gfx/SysUtils.h"

// A component belongs to its owner, which destroys it with itself, last created first.
class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return OwnerRef; }
    const std::string& Name() const { return NameValue; }
    void SetName(const std::string& name) { NameValue = name; }
    TComponent* FindComponent(const std::string& name) const;

private:
    void Remove(TComponent* child);

    TComponent* OwnerRef;
    std::string NameValue;
    std::vector<TComponent*> Owned;
};
