# Independent check of a .mdx tag: walks it in key order with XBase::Index and prints
# "record-number hex-key" per entry.
use strict;
use warnings;
use XBase::Index;

my ($file, $tag) = @ARGV;
my $index = XBase::Index->new($file, 'tag' => $tag) or die XBase::Index->errstr;
$index->prepare_select or die $index->errstr;
while (my ($key, $recno) = $index->fetch) {
    print $recno, " ", unpack("H*", $key), "\n";
}
