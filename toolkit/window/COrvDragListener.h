#pragma once
// The drag-and-drop listener of windows, layers and controls. The editor accepts no drops and
// registers no drop target, so no drag event ever arises and nothing calls these; the interface
// keeps the places of the operations in the classes that derive from it.
class COrvDragListener
{
public:
    virtual ~COrvDragListener() = default;

    // Local forms: coordinates of the receiver.
    virtual bool OnDragEnter(int, int) { return false; }
    virtual bool OnDragOver(int, int) { return false; }
    virtual bool OnDragLeave(int, int) { return false; }
    virtual bool OnDrop(int, int) { return false; }

    // Window coordinates.
    virtual bool OnWindowDragEnter(int, int) { return false; }
    virtual bool OnWindowDragOver(int, int) { return false; }
    virtual bool OnWindowDragLeave(int, int) { return false; }
    virtual bool OnWindowDrop(int, int) { return false; }
};
