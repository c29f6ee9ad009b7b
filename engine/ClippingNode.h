// A node whose children are drawn only inside its own rectangle (0,0)-(content size), taken as an
// axis-aligned box on the target. Clips nest: a clipping node inside another draws in the overlap.
#pragma once

#include "engine/Node.h"

namespace engine {

class ClippingNode : public Node {
public:
    using Ptr = std::shared_ptr<ClippingNode>;
    static Ptr create(Size size);

    void visit(Renderer& renderer, const Affine& parentToWorld) override;
    const char* typeName() const override { return "ClippingNode"; }
};

} // namespace engine
