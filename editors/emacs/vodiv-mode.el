;;; vodiv-mode.el --- Major mode for VODIV's MML songs  -*- lexical-binding: t -*-

;; Copyright (C) 2026 the VODIV authors.
;; SPDX-License-Identifier: MIT
;; Package-Requires: ((emacs "27.1"))

;;; Commentary:

;; Songs for vodiv and the compiler zrk (*.upi, *.uvi, *.uzi), in
;; Shift_JIS.  Put this file on `load-path' and add
;;
;;   (require 'vodiv-mode)
;;
;; to your init file.  It gives:
;;  - `vodiv-mode', with the highlighting of the Vim syntax file (part
;;    headers, strings, comments, brace constructs and their suffix, the C
;;    and l commands, key signatures) and `;' comments for M-;;
;;  - code page 932 for reading and writing the songs;
;;  - `M-x compile' running vodiv-check, whose lines jump to the character;
;;  - vodiv-lsp for eglot: M-x eglot in a song shows the diagnostics with
;;    flymake, the figures of a construct on hover and the code action that
;;    writes its expansion.

;;; Code:

(require 'compile)

(defgroup vodiv nil
  "Songs for vodiv and the compiler zrk."
  :group 'languages
  :prefix "vodiv-")

(defcustom vodiv-check-program "vodiv-check"
  "The program that `M-x compile' runs on a song."
  :type 'string)

(defcustom vodiv-lsp-program "vodiv-lsp"
  "The language server that eglot starts for songs."
  :type 'string)

(defconst vodiv-song-regexp "\\.\\(?:u[pvz]i\\|U[PVZ]I\\)\\'"
  "File names of songs.")

;; Songs are Shift_JIS text: code page 932 reads and writes them as they are.
(modify-coding-system-alist 'file vodiv-song-regexp 'cp932)

(defconst vodiv-font-lock-keywords
  `(;; A part header: an apostrophe and a part letter, up to a space or tab.
    ("'[A-KXYZ][^ \t\n]*" 0 font-lock-preprocessor-face)
    ;; A key signature: {+fc}, {-be} or {=f}.
    ("{[-+=][^}\n]*}" 0 font-lock-type-face)
    ;; A brace construct, then its suffix: the length, and for a bend the
    ;; delay and the speed.
    (,(concat "\\({[<>a-g][-+=<>a-g]*}\\)"
              "\\(#?\\(?:\\$[[:xdigit:]]\\{2\\}[0-9]*\\|[0-9]\\{1,3\\}\\)?"
              "\\.*\\(?:,[0-9]*\\)\\{0,2\\}\\)")
     (1 font-lock-builtin-face)
     (2 font-lock-constant-face))
    ;; C sets the clocks of a whole note, l the default length.
    ("C\\(?:\\$[[:xdigit:]]\\{2\\}\\|[0-9]\\{1,3\\}\\)" 0 font-lock-keyword-face)
    ("l\\(?:#?\\(?:\\$[[:xdigit:]]\\{2\\}\\|[0-9]\\{1,3\\}\\)\\.*\\|#\\)"
     0 font-lock-keyword-face))
  "What `vodiv-mode' highlights besides comments and strings.")

(defvar vodiv-mode-syntax-table
  (let ((table (make-syntax-table)))
    ;; Comments and strings are found by `vodiv-syntax-propertize': a `;'
    ;; both opens and closes a comment, and a `"' opens a string only after
    ;; an apostrophe.
    (modify-syntax-entry ?\; "." table)
    (modify-syntax-entry ?\" "." table)
    (modify-syntax-entry ?' "." table)
    (modify-syntax-entry ?\\ "." table)
    (modify-syntax-entry ?\n " " table)
    table)
  "Syntax table of `vodiv-mode'.")

(defun vodiv--fence (pos syntax)
  "Give the character at POS the generic fence SYNTAX (\"!\" or \"|\")."
  (put-text-property pos (1+ pos) 'syntax-table (string-to-syntax syntax)))

(defun vodiv--close-comment ()
  "Close the comment just opened, at the next `;' of its line or at its end.
Point is left after the comment."
  (let ((line-end (line-end-position)))
    (cond
     ((search-forward ";" line-end t)
      (vodiv--fence (1- (point)) "!"))
     ((< line-end (point-max))
      (vodiv--fence line-end "!")
      (goto-char (1+ line-end)))
     (t (goto-char line-end)))))

(defun vodiv-syntax-propertize (start end)
  "Mark the comments and strings between START and END.
A comment runs from `;' to the next `;' of its line or to the line's end.
A string opens with an apostrophe and a double quote, may run on over
lines, and closes at a double quote that no backslash comes before."
  (goto-char start)
  (while (and (< (point) end) (re-search-forward "'\"\\|[;\"]" end t))
    (let* ((match (match-beginning 0))
           (in-string (nth 3 (save-excursion (syntax-ppss match)))))
      (cond
       (in-string
        (let ((quote (1- (point))))
          (when (and (eq (char-after quote) ?\")
                     (not (eq (char-before quote) ?\\)))
            (vodiv--fence quote "|"))))
       ((eq (char-after match) ?\;)
        (vodiv--fence match "!")
        (vodiv--close-comment))
       ((eq (char-after match) ?')
        (vodiv--fence (1+ match) "|"))))))

;;;###autoload
(define-derived-mode vodiv-mode prog-mode "VODIV"
  "Major mode for the MML songs of vodiv and the compiler zrk.
\\[compile] runs vodiv-check on the song; with eglot, vodiv-lsp gives
diagnostics, hovers and the expansions as code actions."
  :syntax-table vodiv-mode-syntax-table
  (setq-local font-lock-defaults '(vodiv-font-lock-keywords))
  (setq-local syntax-propertize-function #'vodiv-syntax-propertize)
  (setq-local comment-start "; ")
  (setq-local comment-end " ;")
  (setq-local comment-start-skip ";+[ \t]*")
  (setq-local comment-use-syntax t)
  (when buffer-file-name
    (setq-local compile-command
                (concat vodiv-check-program " "
                        (shell-quote-argument (file-name-nondirectory buffer-file-name))))))

;;;###autoload
(add-to-list 'auto-mode-alist (cons vodiv-song-regexp 'vodiv-mode))

;; vodiv-check's lines: FILE:LINE:COLUMN: error|warning|note: MESSAGE, with
;; COLUMN a screen column (`compilation-error-screen-columns'), and
;; FILE: error: MESSAGE for a file that could not be checked.
(add-to-list 'compilation-error-regexp-alist-alist
             '(vodiv-check
               "^\\([^:\n]+\\):\\(?:\\([0-9]+\\):\\([0-9]+\\):\\)? \\(?:error\\|\\(warning\\)\\|\\(note\\)\\): "
               1 2 3 (4 . 5)))
(add-to-list 'compilation-error-regexp-alist 'vodiv-check)

(with-eval-after-load 'eglot
  (defvar eglot-server-programs)
  ;; A function, so that `vodiv-lsp-program' is read when the server starts.
  (add-to-list 'eglot-server-programs
               (cons 'vodiv-mode (lambda (&optional _interactive)
                                   (list vodiv-lsp-program)))))

(provide 'vodiv-mode)

;;; vodiv-mode.el ends here
