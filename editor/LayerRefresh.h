#pragma once
// The deferred refresh the editor's own layers share: a request that may wait only marks the
// layer for its next idle pass; an immediate one clears the mark, repaints the layer's image and
// asks the window for a redraw at once.
//
// Threads: as the layer's own RequestRefresh (the editor's idle pass or the host UI thread, UI
// lock held).

template <class Layer>
void RequestLayerRefresh(Layer& layer, bool& pending, bool immediate)
{
    if (!immediate)
    {
        pending = true;
        return;
    }
    pending = false;
    layer.Refresh();
    layer.Redraw(false);
}
