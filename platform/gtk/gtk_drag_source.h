// A drag of one file out of the program on GTK: an invisible widget of our
// own is the drag's source, so the views' own drag handling never answers
// for it.
#ifndef VELMORA_PLATFORM_GTK_GTK_DRAG_SOURCE_H_
#define VELMORA_PLATFORM_GTK_GTK_DRAG_SOURCE_H_

#include "platform/drag_source.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkDragContext GdkDragContext;
typedef struct _GtkSelectionData GtkSelectionData;

namespace quorvane {

class GtkDragSource : public DragSource {
 public:
  GtkDragSource();
  ~GtkDragSource() override;

  GtkDragSource(const GtkDragSource&) = delete;
  GtkDragSource& operator=(const GtkDragSource&) = delete;

  bool BeginFileDrag(FileProvider provide, std::function<void()> ended) override;

 private:
  static void OnDataGet(GtkWidget*, GdkDragContext*, GtkSelectionData* data, unsigned info,
                        unsigned time, void* self);
  static void OnEnd(GtkWidget*, GdkDragContext*, void* self);
  void Finish();

  GtkWidget* widget_;
  FileProvider provide_;
  std::function<void()> ended_;
};

}  // namespace quorvane

#endif  // VELMORA_PLATFORM_GTK_GTK_DRAG_SOURCE_H_
