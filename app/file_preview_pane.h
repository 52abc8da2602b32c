#pragma once
// Beside the open dialog's file list: the preview of the file selected or typed (its EXIF
// thumbnail, or the picture decoded and reduced) with its size and format under it. It is made
// on a worker thread, so that the list stays fluid; a result that a newer selection has overtaken
// is dropped, and a file that cannot be read shows nothing (the dialog is no place for a message).

#include <QLabel>
#include <QString>
#include <QWidget>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace mondoray {

struct FilePreview;

class FilePreviewPane : public QWidget {
  Q_OBJECT

 public:
  explicit FilePreviewPane(QWidget* parent = nullptr);
  ~FilePreviewPane() override;

  // The file to show; an empty path or a folder shows nothing. The file shown or on its way
  // already is not read again.
  void ShowFile(const QString& path);
  // The text under the picture, empty when nothing is shown.
  QString Caption() const { return caption_->text(); }
  bool ShowsPicture() const { return !picture_->pixmap().isNull(); }
  // A requested preview has not arrived yet.
  bool Pending() const { return shown_ != requested_; }

  // Told on the worker thread whenever a whole picture is decoded (no usable thumbnail).
  std::function<void()> OnWholeDecode;

 private:
  void Work(std::stop_token stop);
  void Deliver(quint64 generation, const std::shared_ptr<FilePreview>& preview);

  QLabel* picture_;
  QLabel* caption_;
  // On the window's thread: the last path requested, and the generations requested and shown.
  QString path_;
  quint64 requested_ = 0, shown_ = 0;

  std::mutex mutex_;
  std::condition_variable_any wake_;
  QString next_;           // guarded by mutex_
  quint64 nextGeneration_ = 0;  // guarded by mutex_; 0: nothing to do
  std::jthread worker_;  // last: starts once the rest is set up, stops and joins first
};

}  // namespace mondoray
