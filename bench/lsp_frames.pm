# The framing of the language server's messages, for the scripts that write
# conversations for vodiv-lsp: a text escaped for a JSON string, and a body
# printed with its header.
package lsp_frames;
use strict;
use Exporter qw(import);
our @EXPORT = qw(escaped frame);

sub escaped {
  my ($s) = @_;
  $s =~ s/(["\\])/\\$1/g;
  $s =~ s/([\x00-\x1f])/sprintf("\\u%04x", ord($1))/ge;
  return $s;
}

sub frame { my ($body) = @_; print "Content-Length: ", length($body), "\r\n\r\n", $body; }

1;
