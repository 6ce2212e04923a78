// The program editor as the dialog creates it, on a bare dialog, for the editor's tests;
// with the plain format and a bold red one.
#pragma once

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QWidget>

#include <memory>

#include "platform/editor.h"
#include "platform/internal/window_registry.h"

namespace vornik::platform::testing {

inline CharFormat Plain() {
  CharFormat format;
  format.faceName = "ＭＳ ゴシック";
  return format;
}

inline CharFormat BoldRed() {
  CharFormat format = Plain();
  format.bold = true;
  format.colour = Rgb(255, 0, 0);
  return format;
}

class EditorFixture : public ::testing::Test {
 public:
  void SetUp() override {
    dialog_ = std::make_unique<QWidget>();
    dialogHandle_ = internal::RegisterWindow(dialog_.get(), WindowHandle::None, 0, internal::WindowKind::Dialog);
    editor_ = CreateEditor(dialogHandle_, 1, 10, 40, 400, 400);
    ASSERT_NE(editor_, WindowHandle::None);
    widget_ = internal::WidgetAs<QPlainTextEdit>(editor_);
    ASSERT_NE(widget_, nullptr);
  }
  void TearDown() override {
    internal::UnregisterWindow(dialogHandle_);
    dialog_.reset();
  }

  std::unique_ptr<QWidget> dialog_;
  WindowHandle dialogHandle_ = WindowHandle::None;
  WindowHandle editor_ = WindowHandle::None;
  QPlainTextEdit* widget_ = nullptr;
};

}  // namespace vornik::platform::testing
